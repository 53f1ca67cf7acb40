/*
 * Keeps the ad account settings in one static set of values and fills it from a JSON file. Loading
 * builds a fresh set, reads the string members through a table that gives each one's name,
 * destination and expected shape, checks the wait apart, and then replaces the old set as a whole.
 * A fault in one member costs that member alone, while a file that cannot be opened or is not a
 * JSON object yields the defaults. The accessors return copies of whatever set is current, so they
 * give empty identifiers until a load or a direct replacement has run.
 */
#include "ads/AdsIds.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/Log.h"
#include "engine/serialization/JsonError.h"
#include "engine/serialization/JsonParse.h"
#include "engine/serialization/JsonRecord.h"

namespace ads {
namespace {

/// One string member of the file: its name, where it goes, and the shape the account's values
/// have (a length of 0: any shape).
struct Member {
    const char* name;
    // A pointer to member, applied to a Values object with .*, lets one loop fill every string
    // without a branch for each name.
    std::string AdsIds::Values::*field;
    std::size_t length;
    bool hexadecimal;
};

// LoadFromFile uses this table twice: to tell known names from unknown ones and to read the
// values. A new string member needs a row here, or it is reported as unknown and not read; the
// member lists inside the log texts are written by hand and need the same change.
constexpr Member kMembers[] = {
    {"SDKKey", &AdsIds::Values::SDKKey, 86, false},
    {"BannerAdUnitId", &AdsIds::Values::BannerAdUnitId, 16, true},
    {"InterstitialAdUnitId", &AdsIds::Values::InterstitialAdUnitId, 16, true},
    {"AppOpenAdUnitId_MAX", &AdsIds::Values::AppOpenAdUnitId_MAX, 16, true},
    {"MRECBannerAdUnitId", &AdsIds::Values::MRECBannerAdUnitId, 13, true},
    {"RewardedAdUnitId", &AdsIds::Values::RewardedAdUnitId, 13, true},
    {"TenjinKey", &AdsIds::Values::TenjinKey, 0, false},
};

/// The number member of the file.
constexpr const char* kWaitMember = "AdStartWaitSeconds";

// Tests length first, then each character. For a row of 16 hexadecimal digits, 15 digits fail on
// length, and 16 characters with a capital 'A' among them fail in the loop, since only lowercase
// letters pass.
bool HasShape(const std::string& value, const Member& member) {
    if (member.length == 0) {
        return true;
    }
    if (value.size() != member.length) {
        return false;
    }
    for (const char c : value) {
        // std::isdigit and std::isalnum are undefined for negative values, which a plain char may
        // hold for a byte above 127.
        const auto u = static_cast<unsigned char>(c);
        const bool ok = member.hexadecimal ? (std::isdigit(u) || (c >= 'a' && c <= 'f'))
                                           : (std::isalnum(u) || c == '-' || c == '_');
        if (!ok) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string AdsIds::SDKKey() {
    return values_.SDKKey;
}
std::string AdsIds::BannerAdUnitId() {
    return values_.BannerAdUnitId;
}
std::string AdsIds::InterstitialAdUnitId() {
    return values_.InterstitialAdUnitId;
}
std::string AdsIds::AppOpenAdUnitId_MAX() {
    return values_.AppOpenAdUnitId_MAX;
}
std::string AdsIds::MRECBannerAdUnitId() {
    return values_.MRECBannerAdUnitId;
}
std::string AdsIds::RewardedAdUnitId() {
    return values_.RewardedAdUnitId;
}
std::string AdsIds::TenjinKey() {
    return values_.TenjinKey;
}
double AdsIds::AdStartWaitSeconds() {
    return values_.AdStartWaitSeconds;
}

void AdsIds::Set(const Values& values) {
    values_ = values;
}

void AdsIds::Clear() {
    // A fresh Values also puts the wait back to its default of 5 seconds.
    Set(Values{});
}

// Each way out passes the local set to Set, so after a reload a member that has gone from the file
// is empty and does not keep its former value.
void AdsIds::LoadFromFile(const std::filesystem::path& file) {
    // NOTE: no line written here may hold a value of the file, not even in an error message
    // of the JSON parser (which quotes what it read).
    Values loaded;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        engine::Log::Info("Ad settings file " + file.string() +
                          " not found: every ad format is off. Put the SDK key and the ad unit "
                          "identifiers there (SDKKey, BannerAdUnitId, InterstitialAdUnitId, "
                          "AppOpenAdUnitId_MAX, MRECBannerAdUnitId, RewardedAdUnitId) and the "
                          "attribution key (TenjinKey)");
        Set(loaded);
        return;
    }
    // The extra parentheses round the first argument keep this from being read as the declaration
    // of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<engine::serial::Json> parsed;
    try {
        parsed = engine::serial::ParseJson(text, file.string());
    } catch (const engine::serial::JsonError&) {
        // Its message quotes the text where the parser stopped: not logged.
        parsed.reset();
    }
    // Valid JSON may also be an array or a bare number, which has no members to look up by name.
    if (!parsed || !parsed->is_object()) {
        engine::Log::Error("Ad settings file " + file.string() +
                           " is not a JSON object: every ad format is off. Fix the file's "
                           "syntax");
        Set(loaded);
        return;
    }
    const engine::serial::Json& document = *parsed;
    engine::serial::UnknownMembers unknown;
    for (const auto& [name, value] : document.items()) {
        // The wait is not in the table, so it is excepted by name. The lambda captures a copy made
        // by an initialiser because C++17 does not let a lambda capture a structured binding
        // directly.
        if (name != kWaitMember &&
            std::none_of(std::begin(kMembers), std::end(kMembers),
                         [&name = name](const Member& m) { return name == m.name; })) {
            unknown.Add(engine::serial::Excerpt(name));
        }
    }
    // Unknown members are reported together and do not stop the load; a misspelt name thus shows
    // up here while its real member stays empty.
    engine::serial::LogUnknownMembers(unknown, "Ad settings file " + file.string(),
                                      "the members are SDKKey, BannerAdUnitId, "
                                      "InterstitialAdUnitId, AppOpenAdUnitId_MAX, "
                                      "MRECBannerAdUnitId, RewardedAdUnitId, TenjinKey and "
                                      "AdStartWaitSeconds");
    for (const Member& member : kMembers) {
        auto it = document.find(member.name);
        if (it == document.end()) {
            continue;
        }
        if (!it->is_string()) {
            engine::Log::Error(std::string("Ad settings file ") + file.string() + ": member '" +
                               member.name +
                               "' is not a string; its format is off. Write the "
                               "identifier in quotes");
            // Only this member stays empty; the loop goes on to the others.
            continue;
        }
        std::string value = it->get<std::string>();
        // An empty string is a legitimate way to switch a format off. Without the first test it
        // would draw a warning, as its length of 0 is not the 16 or 13 expected.
        if (!value.empty() && !HasShape(value, member)) {
            engine::Log::Warning(std::string("Ad settings file ") + file.string() + ": member '" +
                                 member.name + "' does not look like " +
                                 std::to_string(member.length) +
                                 (member.hexadecimal ? " lowercase hexadecimal digits"
                                                     : " letters, digits, '-' and '_'") +
                                 "; check it against the mediation account");
        }
        // Reached after the warning too: the shape test only advises, and a value of unexpected
        // shape is still used.
        loaded.*member.field = std::move(value);
    }
    if (auto it = document.find(kWaitMember); it != document.end()) {
        // A number of any JSON kind; NaN cannot come from JSON text.
        const bool inRange = it->is_number() && it->get<double>() >= 0.0 &&
                             it->get<double>() <= kMaxAdStartWaitSeconds;
        // Both ends are allowed: 0 and 600 are taken, while 600.5, -1 or a quoted "5" leave the
        // default of 5. The type is tested first, so the conversion to double is tried only on a
        // number.
        if (inRange) {
            loaded.AdStartWaitSeconds = it->get<double>();
        } else {
            // The casts to int make the limits print as 600 and 5, where std::to_string of a
            // double would give 600.000000; they suit whole numbers only.
            engine::Log::Error(std::string("Ad settings file ") + file.string() + ": member '" +
                               kWaitMember + "' is not a number of seconds from 0 to " +
                               std::to_string(static_cast<int>(kMaxAdStartWaitSeconds)) +
                               "; the ads wait " +
                               std::to_string(static_cast<int>(kDefaultAdStartWaitSeconds)) +
                               " seconds for the remote configuration");
        }
    }
    Set(loaded);
}

}  // namespace ads
