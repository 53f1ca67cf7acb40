/*
 * Reads descriptions of faults to simulate and decides on which occasions each one acts. One table
 * ties a kind to its spelling, the targets it fits and the sort of value it takes, and both
 * readers go by it: ParseFault for the text TARGET:KIND[=VALUE][@WHEN], FaultEntry::ToFault for a
 * settings entry. Either returns an empty string on success and otherwise what is wrong, leaving
 * its output untouched. FaultDice then owns the list of faults, counts occasions for each of them
 * and picks the one that acts.
 */
#include "backends/sim/Faults.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <system_error>
#include <utility>

#include "engine/serialization/JsonRecord.h"

namespace platform::sim {
namespace {

// The message in SecondsProblem spells this bound out as 86400, so the two have to change
// together.
constexpr double kMaxSeconds = 86400.0;

/// Each target as a bit, for the table of which kinds a target takes.
constexpr unsigned Bit(FaultTarget target) {
    // The enumerator's number is the shift, so it has to stay below the number of bits in an
    // unsigned.
    return 1u << static_cast<unsigned>(target);
}
constexpr unsigned kViews = Bit(FaultTarget::Banner) | Bit(FaultTarget::MRec);
constexpr unsigned kFullScreen =
    Bit(FaultTarget::Interstitial) | Bit(FaultTarget::Rewarded) | Bit(FaultTarget::AppOpen);
constexpr unsigned kAdUnits = kViews | kFullScreen;

// ParseFault finds only targets listed here, and TargetsOf names them in this order.
constexpr FaultTarget kTargets[] = {
    FaultTarget::Banner,  FaultTarget::MRec,   FaultTarget::Interstitial, FaultTarget::Rewarded,
    FaultTarget::AppOpen, FaultTarget::Remote, FaultTarget::Analytics};

/// What follows a kind's "=".
enum class ValueKind { None, Seconds, Reason, Status };

// One row per kind. `name` is both what FindKind accepts and what ToString writes, and `targets`
// is a mask of Bit values that decides which targets may carry the kind.
struct KindInfo {
    FaultKind kind;
    const char* name;
    unsigned targets;
    ValueKind value;
    /// Seconds: the value when none is written.
    double defaultSeconds;
};

// Messages list the kinds in the order of these rows. A new kind needs a row: without one it
// cannot be read, and Info would pass it off as the first row, no-fill. The seconds matter only in
// rows of ValueKind::Seconds, where they stand in for a value left out: "rewarded:late" means 10
// seconds, "remote:throttle" 3600.
constexpr KindInfo kKinds[] = {
    {FaultKind::NoFill, "no-fill", kAdUnits, ValueKind::None, 0.0},
    {FaultKind::Late, "late", kAdUnits, ValueKind::Seconds, 10.0},
    {FaultKind::NoAnswer, "no-answer", kAdUnits, ValueKind::None, 0.0},
    {FaultKind::Duplicate, "duplicate", kFullScreen, ValueKind::None, 0.0},
    {FaultKind::RewardAfterClose, "reward-after-close", Bit(FaultTarget::Rewarded), ValueKind::None,
     0.0},
    {FaultKind::RewardWithoutClose, "reward-without-close", Bit(FaultTarget::Rewarded),
     ValueKind::None, 0.0},
    {FaultKind::EndCard, "end-card", Bit(FaultTarget::Rewarded), ValueKind::Seconds, 10.0},
    {FaultKind::DisplayFailed, "display-failed", kFullScreen, ValueKind::None, 0.0},
    {FaultKind::Stray, "stray", kFullScreen, ValueKind::Seconds, 1.0},
    {FaultKind::WorkerThread, "worker-thread", kAdUnits, ValueKind::None, 0.0},
    {FaultKind::OffMain, "off-main", kAdUnits, ValueKind::None, 0.0},
    {FaultKind::FetchFailure, "failure", Bit(FaultTarget::Remote), ValueKind::Reason, 0.0},
    {FaultKind::Throttle, "throttle", Bit(FaultTarget::Remote), ValueKind::Seconds, 3600.0},
    {FaultKind::Pending, "pending", Bit(FaultTarget::Remote), ValueKind::None, 0.0},
    {FaultKind::Unreadable, "unreadable", Bit(FaultTarget::Remote), ValueKind::None, 0.0},
    {FaultKind::DependencyFails, "dependency-fails", Bit(FaultTarget::Analytics), ValueKind::Status,
     0.0},
};

struct ReasonName {
    FetchFailureReason reason;
    const char* name;
};
// Usage and the message in ReadValue write these words out again, so a new reason has to be added
// there too.
constexpr ReasonName kReasons[] = {{FetchFailureReason::Invalid, "invalid"},
                                   {FetchFailureReason::Throttled, "throttled"},
                                   {FetchFailureReason::Error, "error"}};

struct StatusName {
    DependencyStatus status;
    const char* name;
};
// The words for the status are also repeated in Usage and ReadValue.
// "analytics:dependency-fails=missing" gives UnavailableMissing.
constexpr StatusName kStatuses[] = {
    {DependencyStatus::UnavailableDisabled, "disabled"},
    {DependencyStatus::UnavailableInvalid, "invalid"},
    {DependencyStatus::UnavailableMissing, "missing"},
    {DependencyStatus::UnavailableUpdateRequired, "update-required"},
    {DependencyStatus::UnavailableOther, "other"}};

// The result refers to the static table and stays valid. The first row is returned only for a kind
// without a row of its own, so callers need no null check.
const KindInfo& Info(FaultKind kind) {
    for (const KindInfo& info : kKinds) {
        if (info.kind == kind) {
            return info;
        }
    }
    return kKinds[0];
}

/// "late[=SECONDS]", as the kind is written.
std::string Usage(const KindInfo& info) {
    switch (info.value) {
        case ValueKind::None:
            return info.name;
        case ValueKind::Seconds:
            return std::string(info.name) + "[=SECONDS]";
        case ValueKind::Reason:
            return std::string(info.name) + "[=invalid|throttled|error]";
        case ValueKind::Status:
            return std::string(info.name) + "[=disabled|invalid|missing|update-required|other]";
    }
    return info.name;
}

/// The kinds `target` takes, as they are written.
std::string KindsOf(FaultTarget target) {
    // For Remote this gives "failure[=invalid|throttled|error], throttle[=SECONDS], pending,
    // unreadable".
    std::string kinds;
    for (const KindInfo& info : kKinds) {
        if ((info.targets & Bit(target)) != 0) {
            kinds += (kinds.empty() ? "" : ", ") + Usage(info);
        }
    }
    return kinds;
}

/// The targets `info` applies to, as they are written.
std::string TargetsOf(const KindInfo& info) {
    std::string targets;
    for (FaultTarget target : kTargets) {
        if ((info.targets & Bit(target)) != 0) {
            targets += (targets.empty() ? "" : ", ") + std::string(ToString(target));
        }
    }
    return targets;
}

/// A plain decimal number ("12", "2.5"); none for anything else (signs, exponents, "inf").
std::optional<double> ReadDecimal(std::string_view text) {
    // The characters are checked first because from_chars by itself would take "-1", "1e3" and
    // "inf". The cast matters: isdigit is undefined for a negative char.
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '.';
    });
    if (!plain) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "1.2.3" passes the character check, but from_chars stops at the second dot, so the end is
    // not reached and the text is refused. A number too large for a double fails through `ec`.
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A whole number from 1 up. Zero is refused because occasions are counted from 1; a sign, trailing
// characters ("3x") and a number beyond 64 bits are refused as well.
std::optional<std::uint64_t> ReadCount(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value == 0) {
        return std::nullopt;
    }
    return value;
}

// Shared by both readers, and empty when the value is fine. The range is tested in negated form so
// that NaN, which fails every comparison, counts as a problem.
std::string SecondsProblem(const KindInfo& info, double seconds) {
    if (!(seconds >= 0.0 && seconds <= kMaxSeconds)) {
        return std::string(info.name) + " takes a number of seconds from 0 to 86400";
    }
    return {};
}

// Only ToFault needs this; ReadWhen checks its percentage itself, before dividing by 100.
std::string ChanceProblem(double chance) {
    if (!(chance >= 0.0 && chance <= 1.0)) {
        return "a chance is from 0 to 1 (0% to 100% on the command line)";
    }
    return {};
}

/// The fault of `target` and `info` with `value` (the text after "=", none when there is no
/// "="): what is wrong, or empty with `out` set but for its occasions.
std::string ReadValue(FaultTarget target, const KindInfo& info,
                      const std::optional<std::string_view>& value, Fault& out) {
    // Everything is reset here, the occasions included, so ReadValue has to run before `when` is
    // filled.
    out = Fault{};
    out.target = target;
    out.kind = info.kind;
    out.seconds = info.defaultSeconds;
    // Without "=" the table's seconds stand, and the reason and status stay as a new Fault has
    // them.
    if (!value) {
        return {};
    }
    switch (info.value) {
        case ValueKind::None:
            return std::string(info.name) + " takes no value";
        case ValueKind::Seconds: {
            // "late=" arrives as an empty text, not as none, so it is refused here and does not
            // fall back to the default seconds.
            const std::optional<double> seconds = ReadDecimal(*value);
            if (!seconds) {
                return std::string(info.name) + "=\"" + std::string(*value) +
                       "\" is not a number of seconds: write a plain number, as in " + info.name +
                       "=5 or " + info.name + "=2.5";
            }
            out.seconds = *seconds;
            return SecondsProblem(info, *seconds);
        }
        case ValueKind::Reason:
            for (const ReasonName& reason : kReasons) {
                if (*value == reason.name) {
                    out.reason = reason.reason;
                    return {};
                }
            }
            return std::string(info.name) + "=\"" + std::string(*value) +
                   "\" is not a failure reason: it takes invalid, throttled or error";
        case ValueKind::Status:
            for (const StatusName& status : kStatuses) {
                if (*value == status.name) {
                    out.status = status.status;
                    return {};
                }
            }
            return std::string(info.name) + "=\"" + std::string(*value) +
                   "\" is not a dependency status: it takes disabled, invalid, missing, "
                   "update-required or other";
    }
    return {};
}

/// The kind named `name` for `target`: none, with `problem` set, when there is none.
const KindInfo* FindKind(FaultTarget target, std::string_view name, std::string& problem) {
    // The first row with the name settles the search. If that row does not fit the target, the
    // message says where the kind belongs: "banner:stray" is told that stray is a fault of
    // interstitial, rewarded, app-open, not of banner. The pointer returned leads into the static
    // table.
    for (const KindInfo& info : kKinds) {
        if (name != info.name) {
            continue;
        }
        if ((info.targets & Bit(target)) != 0) {
            return &info;
        }
        problem = std::string(info.name) + " is a fault of " + TargetsOf(info) + ", not of " +
                  ToString(target) + "; " + ToString(target) + " takes " + KindsOf(target);
        return nullptr;
    }
    problem = "\"" + std::string(name) + "\" is not a fault of " + ToString(target) +
              ": it takes " + KindsOf(target);
    return nullptr;
}

// Reads what follows "@" and writes `out` only on success: "25%" becomes Chance with 0.25, "3+"
// From with 3, and "2" Nth with 2. A lone "+" or "%" leaves no number and is refused, as is an
// empty text.
std::string ReadWhen(std::string_view text, FaultWhen& out) {
    std::string wrong = "@" + std::string(text) +
                        " is not N, N+ or P%: it takes the occasion to act on (@2: the "
                        "second only; @3+: the third and every later one) or a chance "
                        "(@25%: a quarter of them)";
    if (!text.empty() && text.back() == '%') {
        const std::optional<double> percent = ReadDecimal(text.substr(0, text.size() - 1));
        // Only the upper bound needs a test, since ReadDecimal takes no sign.
        if (!percent || *percent > 100.0) {
            return wrong;
        }
        out.mode = FaultWhen::Mode::Chance;
        out.chance = *percent / 100.0;
        return {};
    }
    const bool from = !text.empty() && text.back() == '+';
    const std::optional<std::uint64_t> n = ReadCount(from ? text.substr(0, text.size() - 1) : text);
    if (!n) {
        return wrong;
    }
    out.mode = from ? FaultWhen::Mode::From : FaultWhen::Mode::Nth;
    out.n = *n;
    return {};
}

// %g drops trailing zeros and keeps six significant digits: 10.0 gives "10", 2.5 gives "2.5", and
// 86399.75 is rounded to "86399.8".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

// ParseFault compares against these spellings, so changing one changes what is accepted as well as
// what is printed.
const char* ToString(FaultTarget target) {
    switch (target) {
        case FaultTarget::Banner:
            return "banner";
        case FaultTarget::MRec:
            return "mrec";
        case FaultTarget::Interstitial:
            return "interstitial";
        case FaultTarget::Rewarded:
            return "rewarded";
        case FaultTarget::AppOpen:
            return "app-open";
        case FaultTarget::Remote:
            return "remote";
        case FaultTarget::Analytics:
            return "analytics";
    }
    return "?";
}

const char* ToString(FaultKind kind) {
    return Info(kind).name;
}

// The return after the switch serves only a value outside the formats listed.
FaultTarget TargetOf(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return FaultTarget::Banner;
        case AdFormat::MRec:
            return FaultTarget::MRec;
        case AdFormat::Interstitial:
            return FaultTarget::Interstitial;
        case AdFormat::Rewarded:
            return FaultTarget::Rewarded;
        case AdFormat::AppOpen:
            return FaultTarget::AppOpen;
    }
    return FaultTarget::Interstitial;
}

// Writes the form ParseFault reads. Seconds are written even when they are the default, so
// "rewarded:late" comes back as "rewarded:late=10"; a chance of 0.25 is written as "@25%".
std::string ToString(const Fault& fault) {
    const KindInfo& info = Info(fault.kind);
    std::string text = std::string(ToString(fault.target)) + ":" + info.name;
    switch (info.value) {
        case ValueKind::None:
            break;
        case ValueKind::Seconds:
            text += "=" + Number(fault.seconds);
            break;
        case ValueKind::Reason:
            for (const ReasonName& reason : kReasons) {
                if (reason.reason == fault.reason) {
                    text += std::string("=") + reason.name;
                }
            }
            break;
        case ValueKind::Status:
            for (const StatusName& status : kStatuses) {
                if (status.status == fault.status) {
                    text += std::string("=") + status.name;
                }
            }
            break;
    }
    switch (fault.when.mode) {
        case FaultWhen::Mode::Always:
            break;
        case FaultWhen::Mode::Nth:
            text += "@" + std::to_string(fault.when.n);
            break;
        case FaultWhen::Mode::From:
            text += "@" + std::to_string(fault.when.n) + "+";
            break;
        case FaultWhen::Mode::Chance:
            text += "@" + Number(fault.when.chance * 100.0) + "%";
            break;
    }
    return text;
}

std::string Describe(const std::vector<Fault>& faults) {
    std::string text;
    for (const Fault& fault : faults) {
        text += (text.empty() ? "" : ", ") + ToString(fault);
    }
    return text.empty() ? "none" : text;
}

// Cuts the text at the first colon, then at "@", then at "=", so the value never contains the
// occasion. "rewarded:late=5@50%" splits into the target "rewarded", the occasion "50%", the value
// "5" and the kind "late".
std::string ParseFault(std::string_view text, Fault& out) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return "it is not TARGET:KIND[=VALUE][@WHEN]: write the target, a colon and the "
               "fault, as in interstitial:no-fill or rewarded:late=5@50%";
    }
    const std::string_view targetName = text.substr(0, colon);
    std::string_view rest = text.substr(colon + 1);
    const FaultTarget* target = nullptr;
    for (const FaultTarget& candidate : kTargets) {
        if (targetName == ToString(candidate)) {
            target = &candidate;
        }
    }
    if (!target) {
        return "\"" + std::string(targetName) +
               "\" is not a target: it takes banner, mrec, interstitial, rewarded, app-open, "
               "remote or analytics";
    }
    std::optional<std::string_view> whenText;
    if (const std::size_t at = rest.find('@'); at != std::string_view::npos) {
        whenText = rest.substr(at + 1);
        rest = rest.substr(0, at);
    }
    std::optional<std::string_view> value;
    if (const std::size_t equals = rest.find('='); equals != std::string_view::npos) {
        value = rest.substr(equals + 1);
        rest = rest.substr(0, equals);
    }
    std::string problem;
    const KindInfo* info = FindKind(*target, rest, problem);
    if (!info) {
        return problem;
    }
    // Built apart from `out`, so a problem in the value or the occasion leaves the caller's fault
    // as it was.
    Fault fault;
    if (std::string p = ReadValue(*target, *info, value, fault); !p.empty()) {
        return p;
    }
    // Without "@" the occasions stay as a new Fault has them.
    if (whenText) {
        if (std::string p = ReadWhen(*whenText, fault.when); !p.empty()) {
            return p;
        }
    }
    out = fault;
    return {};
}

// There is no member for a reason or a status, so a "failure" from an entry keeps the reason a new
// Fault starts with.
void FaultEntry::Describe(engine::serial::Schema<FaultEntry>& s) {
    s.Field("kind", &FaultEntry::kind);
    s.Field("seconds", &FaultEntry::seconds);
    s.Field("chance", &FaultEntry::chance);
    s.Field("nth", &FaultEntry::nth);
    s.Field("from", &FaultEntry::from);
}

std::string FaultEntry::ToFault(FaultTarget target, Fault& out) const {
    std::string problem;
    const KindInfo* info = FindKind(target, kind, problem);
    if (!info) {
        return problem;
    }
    Fault fault;
    // The result can be ignored: without a value ReadValue has nothing to refuse. The call fills
    // in the target, the kind and the table's default seconds.
    ReadValue(target, *info, std::nullopt, fault);
    if (seconds) {
        // Checked against the table, so "seconds" beside "no-fill" is an error even when it is 0.
        if (info->value != ValueKind::Seconds) {
            return std::string(info->name) + " takes no \"seconds\"";
        }
        if (std::string p = SecondsProblem(*info, *seconds); !p.empty()) {
            return p;
        }
        fault.seconds = *seconds;
    }
    // Counts which members are present, whatever they hold, so a "chance" of 0 beside "nth" is
    // still refused.
    const int selectors = (chance ? 1 : 0) + (nth ? 1 : 0) + (from ? 1 : 0);
    if (selectors > 1) {
        return "give one of \"chance\", \"nth\" and \"from\", not several";
    }
    if (chance) {
        if (std::string p = ChanceProblem(*chance); !p.empty()) {
            return p;
        }
        // In braces come the mode, the occasion and the chance; the one the mode does not use is
        // filled with 1.
        fault.when = {FaultWhen::Mode::Chance, 1, *chance};
    } else if (nth || from) {
        const std::uint64_t n = nth ? *nth : *from;
        if (n == 0) {
            return "occasions are counted from 1";
        }
        fault.when = {nth ? FaultWhen::Mode::Nth : FaultWhen::Mode::From, n, 1.0};
    }
    out = fault;
    return {};
}

// `occasions_` takes its size from the member, since the parameter has been moved from by then;
// this needs `faults_` to be declared before it.
FaultDice::FaultDice(std::vector<Fault> faults, std::uint64_t seed)
    : faults_(std::move(faults)), occasions_(faults_.size(), 0) {
    // Builds one generator per fault, so that `faults_`, `occasions_` and `random_` share their
    // index. The factor i + 1 gives each a different seed, and the same list with the same seed
    // repeats the same draws.
    for (std::size_t i = 0; i < faults_.size(); ++i) {
        // Each fault's draws are its own: another fault's occasions do not shift them.
        random_.emplace_back(seed ^ (0x9E3779B97F4A7C15ull * (i + 1)));
    }
}

// One call is one occasion for each fault with this target and kind. The loop runs on after a
// fault acts, so the counts and draws of later ones keep pace. The result points into `faults_`,
// or is null when none acts.
const Fault* FaultDice::Roll(FaultTarget target, FaultKind kind) {
    const Fault* acting = nullptr;
    for (std::size_t i = 0; i < faults_.size(); ++i) {
        const Fault& fault = faults_[i];
        if (fault.target != target || fault.kind != kind) {
            continue;
        }
        // Counted before the test, so the first call is occasion 1: a fault with "@3+" stays quiet
        // on calls 1 and 2 and acts from the third.
        const std::uint64_t occasion = ++occasions_[i];
        bool acts = false;
        switch (fault.when.mode) {
            case FaultWhen::Mode::Always:
                acts = true;
                break;
            case FaultWhen::Mode::Nth:
                acts = occasion == fault.when.n;
                break;
            case FaultWhen::Mode::From:
                acts = occasion >= fault.when.n;
                break;
            case FaultWhen::Mode::Chance: {
                // Drawn on every occasion, acting or not, so the draws follow the count.
                constexpr int kSteps = 1 << 30;
                // Scales a whole-number draw to a fraction: with a chance of 0.25 the fault acts
                // for draws below 268435456, a quarter of kSteps.
                const double draw = static_cast<double>(random_[i].Range(0, kSteps)) / kSteps;
                acts = draw < fault.when.chance;
                break;
            }
        }
        // When several act on the same occasion, the earliest in the list wins.
        if (acts && !acting) {
            acting = &fault;
        }
    }
    return acting;
}

// How many times Roll has asked about `fault`, whether it acted or not. The index comes from its
// address, so `fault` has to be the element Roll returned, not a copy of it.
std::uint64_t FaultDice::Occasion(const Fault& fault) const {
    const std::size_t index = static_cast<std::size_t>(&fault - faults_.data());
    return index < occasions_.size() ? occasions_[index] : 0;
}

}  // namespace platform::sim
