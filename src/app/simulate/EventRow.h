#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/AnalyticsService.h"

namespace app::simulate {

/// One analytics event of a simulated session, with the columns an analyst's event table has:
/// what the game logged, when, and on whose device.
struct EventRow {
    /// Microseconds since 1970-01-01 00:00:00 UTC.
    std::int64_t timestampUs = 0;
    std::string name;
    /// In the order the game gave them; each keeps its type (string, int or double).
    std::vector<platform::AnalyticsParameter> parameters;
    std::string userPseudoId;
    /// "ANDROID" or "IOS".
    std::string platform;
    std::string appVersion;
    std::string deviceCategory;
    std::string deviceModel;
    /// Two capital letters ("US").
    std::string country;

    friend bool operator==(const EventRow&, const EventRow&) = default;
};

/// The UTC date of `timestampUs` as "YYYYMMDD".
std::string EventDate(std::int64_t timestampUs);

/// `row` as one line of JSON (no newline), members in this order:
///
///   {"event_date":"20260101","event_timestamp":1767256496500000,"event_name":"ad_impression",
///    "event_params":[{"key":"ad_format","value":{"string_value":"INTER"}},
///                    {"key":"value","value":{"double_value":0.0012}}],
///    "user_pseudo_id":"5c1e0f3a9b27d864","platform":"ANDROID","app_version":"0.1.0",
///    "device_category":"mobile","device_model":"samsung SM-A525F","country":"US"}
///
/// Each parameter's value object holds one member, named for its type: string_value,
/// int_value or double_value (a double that is not finite is written as null).
std::string EventLine(const EventRow& row);
/// The parameters alone as that JSON array.
std::string EventParamsJson(const std::vector<platform::AnalyticsParameter>& parameters);
/// The row of a line EventLine wrote; throws std::runtime_error naming what is wrong when the
/// line is not one.
EventRow ReadEventLine(const std::string& line);

}  // namespace app::simulate
