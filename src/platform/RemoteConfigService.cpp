/*
 * Turns the text of a remote value into a number or a boolean, and names the service's enumerators
 * for messages. Both conversions trim blanks first, then accept the whole remaining text or throw
 * an error that quotes the original, so a partly readable value never yields a result.
 */
#include "platform/RemoteConfigService.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace platform {

namespace {

// The cast matters: std::isspace is undefined for a negative char, which a byte of UTF-8 text can
// be.
bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Returns a view into the caller's characters, valid only while they live; text of blanks alone
// gives an empty view.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The sizes are compared first because std::equal reads as many characters from b as a holds.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// For example, " +2.5 " is trimmed to "+2.5", loses its plus and parses as 2.5.
double RemoteValue::DoubleValue() const {
    std::string_view text = Trim(text_);
    // from_chars takes no leading '+', which a hand-written remote value may carry.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        // A second sign keeps the plus in place, so "+-5" is rejected below instead of being read
        // as -5.
        text.remove_prefix(1);
    }
    double value = 0.0;
    const char* const end = text.data() + text.size();
    const auto [last, ec] = std::from_chars(text.data(), end, value);
    // Stopping before the end rejects "5x", ec catches "1e999" as out of range, and isfinite is
    // needed because from_chars itself accepts "inf" and "nan".
    if (text.empty() || ec != std::errc() || last != end || !std::isfinite(value)) {
        throw RemoteValueError("Remote value \"" + text_ +
                               "\" is not a number: give the key a decimal number "
                               "(for example 5 or 2.5) in the remote configuration");
    }
    return value;
}

bool RemoteValue::BooleanValue() const {
    const std::string_view text = Trim(text_);
    // Digits are matched as text, not as numbers, so "1.0" and "2" throw.
    if (text == "1" || EqualsIgnoringCase(text, "true")) {
        return true;
    }
    if (text == "0" || EqualsIgnoringCase(text, "false")) {
        return false;
    }
    throw RemoteValueError("Remote value \"" + text_ +
                           "\" is not a boolean: give the key true or false in the remote "
                           "configuration");
}

// Each switch lists every enumerator without a default, so -Wswitch flags a new one here.

const char* ToString(RemoteTaskStatus status) {
    switch (status) {
        case RemoteTaskStatus::Running:
            return "Running";
        case RemoteTaskStatus::Completed:
            return "Completed";
        case RemoteTaskStatus::Faulted:
            return "Faulted";
        case RemoteTaskStatus::Canceled:
            return "Canceled";
    }
    // Reached only by a value outside the enumerators, such as one cast from an int.
    return "?";
}

const char* ToString(LastFetchStatus status) {
    switch (status) {
        case LastFetchStatus::Success:
            return "Success";
        case LastFetchStatus::Failure:
            return "Failure";
        case LastFetchStatus::Pending:
            return "Pending";
    }
    return "?";
}

const char* ToString(FetchFailureReason reason) {
    switch (reason) {
        case FetchFailureReason::Invalid:
            return "Invalid";
        case FetchFailureReason::Throttled:
            return "Throttled";
        case FetchFailureReason::Error:
            return "Error";
    }
    return "?";
}

}  // namespace platform
