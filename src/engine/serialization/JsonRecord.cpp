/*
 * Turns a JSON value into compact text and logs the members a lenient reading ignored.
 */
#include "engine/serialization/JsonRecord.h"

#include "engine/Log.h"

namespace engine::serial {

std::string DumpJson(const Json& value) {
    // The false leaves non-ASCII characters unescaped; the default handler would throw on invalid
    // UTF-8.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void LogUnknownMembers(const UnknownMembers& unknown, std::string_view subject,
                       std::string_view hint) {
    const std::string prefix = std::string(subject) + ": ";
    for (const std::string& path : unknown.paths) {
        std::string line = prefix;
        line.append("unknown member '").append(path).append("' is ignored; ").append(hint);
        Log::Warning(line);
    }
    // With a count of 25 and 20 kept paths, this reports 5 more.
    if (unknown.count > unknown.paths.size()) {
        Log::Warning(prefix + std::to_string(unknown.count - unknown.paths.size()) +
                     " more unknown members are ignored");
    }
}

}  // namespace engine::serial
