/*
 * Turns analytics events into single lines of JSON and back again. EventLine builds the whole
 * object through the same parameter helper that EventParamsJson uses, so both spell parameters
 * alike. ReadEventLine reverses it, taking each parameter through ReadValue, which restores the
 * type from the member's name. Nothing is shared between calls, and a reading failure surfaces as
 * std::runtime_error.
 */
#include "app/simulate/EventRow.h"

#include <chrono>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace app::simulate {
namespace {

using Json = nlohmann::ordered_json;

Json ParamsArray(const std::vector<platform::AnalyticsParameter>& parameters) {
    Json list = Json::array();
    for (const platform::AnalyticsParameter& p : parameters) {
        Json value = Json::object();
        if (const auto* text = std::get_if<std::string>(&p.value)) {
            value["string_value"] = *text;
        } else if (const auto* number = std::get_if<std::int64_t>(&p.value)) {
            value["int_value"] = *number;
        } else {
            // The JSON writer turns a double that is not finite into null.
            value["double_value"] = std::get<double>(p.value);
        }
        // A braced list whose items are all pairs led by a string becomes a JSON object, so each
        // parameter is an object with "key" before "value".
        list.push_back({{"key", p.name}, {"value", std::move(value)}});
    }
    return list;
}

// Both the member's name and its JSON type must match. A double also accepts null, which comes
// back as NaN, so an infinity written as null does not return as an infinity.
platform::AnalyticsValue ReadValue(const Json& value) {
    if (!value.is_object() || value.size() != 1) {
        throw std::runtime_error("a parameter's value must hold exactly one typed member");
    }
    const auto member = value.begin();
    const std::string& type = member.key();
    const Json& v = member.value();
    if (type == "string_value" && v.is_string()) {
        return v.get<std::string>();
    }
    if (type == "int_value" && v.is_number_integer()) {
        return v.get<std::int64_t>();
    }
    if (type == "double_value" && (v.is_number() || v.is_null())) {
        return v.is_null() ? std::numeric_limits<double>::quiet_NaN() : v.get<double>();
    }
    throw std::runtime_error("a parameter's value \"" + type +
                             "\" is not a string_value, an "
                             "int_value or a double_value of that type");
}

}  // namespace

std::string EventDate(std::int64_t timestampUs) {
    using namespace std::chrono;
    // Rounds toward the past, not toward zero: -1 microsecond falls on 19691231, where a plain
    // cast to days would give 19700101.
    const sys_days day = floor<days>(sys_time<microseconds>(microseconds(timestampUs)));
    const year_month_day date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string EventParamsJson(const std::vector<platform::AnalyticsParameter>& parameters) {
    return ParamsArray(parameters).dump();
}

std::string EventLine(const EventRow& row) {
    // ordered_json keeps insertion order, so the order of this list is the order of the members in
    // the line.
    const Json line = {{"event_date", EventDate(row.timestampUs)},
                       {"event_timestamp", row.timestampUs},
                       {"event_name", row.name},
                       {"event_params", ParamsArray(row.parameters)},
                       {"user_pseudo_id", row.userPseudoId},
                       {"platform", row.platform},
                       {"app_version", row.appVersion},
                       {"device_category", row.deviceCategory},
                       {"device_model", row.deviceModel},
                       {"country", row.country}};
    // A dump without indentation escapes newlines inside strings, which keeps one event on one
    // physical line.
    return line.dump();
}

EventRow ReadEventLine(const std::string& line) {
    try {
        // event_date is not read back, since EventLine derives it from the timestamp; a changed
        // date in the line goes unnoticed.
        const Json j = Json::parse(line);
        EventRow row;
        row.timestampUs = j.at("event_timestamp").get<std::int64_t>();
        row.name = j.at("event_name").get<std::string>();
        for (const Json& p : j.at("event_params")) {
            row.parameters.push_back({p.at("key").get<std::string>(), ReadValue(p.at("value"))});
        }
        row.userPseudoId = j.at("user_pseudo_id").get<std::string>();
        row.platform = j.at("platform").get<std::string>();
        row.appVersion = j.at("app_version").get<std::string>();
        row.deviceCategory = j.at("device_category").get<std::string>();
        row.deviceModel = j.at("device_model").get<std::string>();
        row.country = j.at("country").get<std::string>();
        // Only the JSON library's exceptions are reworded below; the std::runtime_error of
        // ReadValue passes through with its own message.
        return row;
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("not an event line: ") + e.what());
    }
}

}  // namespace app::simulate
