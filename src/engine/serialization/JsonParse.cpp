#include "engine/serialization/JsonParse.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/serialization/JsonError.h"

namespace engine::serial {
namespace {

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string Subject(std::string_view fileName) {
    return fileName.empty() ? std::string("the text") : "'" + std::string(fileName) + "'";
}

// Builds the value from the parser's events. The parser itself keeps its state on the heap;
// this builder does too, and limits the depth before a container is opened.
//
// NOTE: members are gathered in a plain vector, with a hash index to find a repeated name, and
// moved into the object once it is complete. Inserting them into the object one by one would
// compare each new name with every earlier one (the object keeps insertion order in a
// vector), which is quadratic, and growing that vector copies the member values instead of
// moving them.
class Builder {
  public:
    using string_t = Json::string_t;
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using binary_t = Json::binary_t;

    explicit Builder(std::size_t maxDepth) : maxDepth_(maxDepth) {}

    bool null() { return Put(Json(nullptr)); }
    bool boolean(bool value) { return Put(Json(value)); }
    bool number_integer(number_integer_t value) { return Put(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return Put(Json(value)); }
    bool number_float(number_float_t value, const string_t&) { return Put(Json(value)); }
    bool string(string_t& value) { return Put(Json(std::move(value))); }
    bool binary(binary_t& value) { return Put(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return Open(true); }
    bool key(string_t& name) {
        frames_.back().Select(std::move(name));
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_array() { return Close(); }

    bool parse_error(std::size_t, const std::string& lastToken,
                     const nlohmann::detail::exception& error) {
        // The parser's text quotes the token it stopped at, which may be the rest of the
        // document: keep the position and the reason, and only an excerpt of the token.
        std::string detail = error.what();
        if (const auto start = detail.find("] "); start != std::string::npos) {
            detail.erase(0, start + 2);
        }
        if (!lastToken.empty()) {
            if (const auto at = detail.find(lastToken); at != std::string::npos) {
                detail.replace(at, lastToken.size(), Excerpt(lastToken));
            }
        }
        if (detail.size() > kMaxDetail) {
            detail = Excerpt(detail, kMaxDetail);
        }
        error_ = std::move(detail);
        return false;
    }

    bool TooDeep() const { return tooDeep_; }
    const std::string& Error() const { return error_; }
    Json TakeResult() { return std::move(result_); }

  private:
    static constexpr std::size_t kMaxDetail = 400;
    /// Objects up to this many members find a repeated name by a scan.
    static constexpr std::size_t kScanned = 8;

    struct Frame {
        bool isObject = false;
        std::vector<std::pair<std::string, Json>> members;
        /// Open addressing over `members`: 0 is empty, i + 1 is members[i]. Built once an
        /// object has more than a few members; below that a scan is faster.
        std::vector<std::size_t> slots;
        /// The member the next value belongs to.
        std::size_t pending = 0;
        Json::array_t items;

        void Select(std::string name) {
            if (slots.empty() && members.size() < kScanned) {
                for (std::size_t i = 0; i < members.size(); ++i) {
                    if (members[i].first == name) {
                        pending = i;
                        return;
                    }
                }
            } else {
                if ((members.size() + 1) * 2 > slots.size()) {
                    Rehash();
                }
                const std::size_t mask = slots.size() - 1;
                const std::size_t hash = std::hash<std::string_view>{}(name);
                std::size_t at = hash & mask;
                for (; slots[at] != 0; at = (at + 1) & mask) {
                    if (members[slots[at] - 1].first == name) {
                        pending = slots[at] - 1;
                        return;
                    }
                }
                slots[at] = members.size() + 1;
            }
            pending = members.size();
            members.emplace_back(std::move(name), Json());
        }

        void Rehash() {
            std::size_t size = 64;
            while (size < (members.size() + 1) * 4) {
                size *= 2;
            }
            slots.assign(size, 0);
            const std::size_t mask = size - 1;
            for (std::size_t i = 0; i < members.size(); ++i) {
                std::size_t at = std::hash<std::string_view>{}(members[i].first) & mask;
                while (slots[at] != 0) {
                    at = (at + 1) & mask;
                }
                slots[at] = i + 1;
            }
        }
    };

    bool Open(bool isObject) {
        if (frames_.size() >= maxDepth_) {
            tooDeep_ = true;
            return false;
        }
        frames_.emplace_back().isObject = isObject;
        return true;
    }

    bool Close() {
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        Json value;
        if (frame.isObject) {
            value = Json::object();
            auto& object = *value.get_ptr<Json::object_t*>();
            object.reserve(frame.members.size());
            for (auto& [name, member] : frame.members) {
                object.emplace_back(std::move(name), std::move(member));
            }
        } else {
            value = Json(std::move(frame.items));
        }
        return Put(std::move(value));
    }

    bool Put(Json value) {
        if (frames_.empty()) {
            result_ = std::move(value);
            return true;
        }
        Frame& frame = frames_.back();
        if (frame.isObject) {
            frame.members[frame.pending].second = std::move(value);
        } else {
            frame.items.push_back(std::move(value));
        }
        return true;
    }

    std::size_t maxDepth_;
    std::vector<Frame> frames_;
    Json result_;
    bool tooDeep_ = false;
    std::string error_;
};

}  // namespace

std::optional<Json> ParseJson(std::string_view text, std::string_view fileName) {
    if (IsBlank(text)) {
        return std::nullopt;
    }
    Builder builder(kMaxJsonDepth);
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder);
    if (parsed) {
        return builder.TakeResult();
    }
    const std::string name(fileName);
    if (builder.TooDeep()) {
        throw JsonError(Subject(fileName) + " is nested more than " +
                            std::to_string(kMaxJsonDepth) +
                            " levels deep; no document of this system nests that far, so it "
                            "is malformed",
                        name, {});
    }
    throw JsonError(Subject(fileName) + " is not valid JSON: " + builder.Error(), name, {});
}

}  // namespace engine::serial
