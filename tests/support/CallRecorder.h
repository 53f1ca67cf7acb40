#pragma once

#include <concepts>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace fakes {

// Argument text of a recorded call: strings unchanged, bools as true/false, numbers in their
// shortest usual form (320, 0.5), enumerators by their ToString name where one exists, an
// empty optional as "none".
inline std::string FormatArg(const std::string& value) {
    return value;
}
inline std::string FormatArg(const char* value) {
    return value;
}
inline std::string FormatArg(bool value) {
    return value ? "true" : "false";
}

template <class T>
requires(std::integral<T> && !std::same_as<T, bool>) std::string FormatArg(T value) {
    return std::to_string(value);
}

template <std::floating_point T>
std::string FormatArg(T value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

template <class E>
requires std::is_enum_v<E> std::string FormatArg(E value) {
    if constexpr (requires { ToString(value); }) {
        return ToString(value);
    } else {
        return std::to_string(static_cast<std::underlying_type_t<E>>(value));
    }
}

template <class T>
std::string FormatArg(const std::optional<T>& value) {
    return value ? FormatArg(*value) : std::string("none");
}

/// One call made on a fake.
struct RecordedCall {
    std::string op;
    std::vector<std::string> args;

    /// "op(arg1, arg2)".
    std::string Line() const {
        std::string line = op + "(";
        for (std::size_t i = 0; i < args.size(); ++i) {
            line += (i ? ", " : "") + args[i];
        }
        return line + ")";
    }
    friend bool operator==(const RecordedCall&, const RecordedCall&) = default;
};

/// The ordered record of every call made on a fake, and the test's wish that some operation
/// throw. A call is recorded first and then throws when armed, so a test sees the attempt, and
/// a throwing operation changes nothing else in the fake.
class CallRecorder {
  public:
    /// For ThrowOn: keep throwing until StopThrowing.
    static constexpr int kAlways = -1;

    template <class... A>
    void Record(const std::string& op, const A&... args) {
        RecordArgs(op, {FormatArg(args)...});
    }

    /// Record with arguments already in text form (a list of any length).
    void RecordArgs(const std::string& op, std::vector<std::string> args) {
        calls_.push_back(RecordedCall{op, std::move(args)});
        ThrowIfArmed(op);
    }

    const std::vector<RecordedCall>& Calls() const { return calls_; }

    /// Every call as "op(args)", in order.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const RecordedCall& call : calls_) {
            lines.push_back(call.Line());
        }
        return lines;
    }

    /// The calls of `op` only, as "op(args)", in order.
    std::vector<std::string> LinesOf(std::string_view op) const {
        std::vector<std::string> lines;
        for (const RecordedCall& call : calls_) {
            if (call.op == op) {
                lines.push_back(call.Line());
            }
        }
        return lines;
    }

    /// The operation names, in order.
    std::vector<std::string> Ops() const {
        std::vector<std::string> ops;
        for (const RecordedCall& call : calls_) {
            ops.push_back(call.op);
        }
        return ops;
    }

    int Count(std::string_view op) const {
        int n = 0;
        for (const RecordedCall& call : calls_) {
            n += call.op == op ? 1 : 0;
        }
        return n;
    }

    /// Forgets the record; armed throws stay armed.
    void Clear() { calls_.clear(); }

    /// The next `times` calls of `op` (every call, with kAlways) throw `error`.
    void ThrowOn(const std::string& op, std::exception_ptr error, int times = kAlways) {
        armed_[op] = Armed{std::move(error), times};
    }
    /// As above, with a std::runtime_error carrying `message`.
    void ThrowOn(const std::string& op, const std::string& message, int times = kAlways) {
        ThrowOn(op, std::make_exception_ptr(std::runtime_error(message)), times);
    }
    void StopThrowing(const std::string& op) { armed_.erase(op); }

  private:
    struct Armed {
        std::exception_ptr error;
        int remaining = kAlways;
    };

    void ThrowIfArmed(const std::string& op) {
        auto it = armed_.find(op);
        if (it == armed_.end()) {
            return;
        }
        std::exception_ptr error = it->second.error;
        if (it->second.remaining != kAlways && --it->second.remaining <= 0) {
            armed_.erase(it);
        }
        std::rethrow_exception(error);
    }

    std::vector<RecordedCall> calls_;
    std::map<std::string, Armed, std::less<>> armed_;
};

}  // namespace fakes
