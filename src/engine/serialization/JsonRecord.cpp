#include "engine/serialization/JsonRecord.h"

namespace engine::serial {

namespace {

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

std::optional<Json> ParseJson(std::string_view text, std::string_view fileName) {
    if (IsBlank(text)) {
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& error) {
        // Syntax errors come as parse_error, whose text reads "[json.exception.parse_error.101]
        // parse error at line 1, column 9: syntax error ..."; a number too large for a double
        // (1e400) comes as out_of_range, without a position. Keep the text after the tag.
        std::string_view detail = error.what();
        if (const auto start = detail.find("] "); start != std::string_view::npos) {
            detail.remove_prefix(start + 2);
        }
        const std::string name(fileName);
        const std::string subject = name.empty() ? std::string("the text") : "'" + name + "'";
        throw JsonError(subject + " is not valid JSON: " + std::string(detail), name, {});
    }
}

std::string DumpJson(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace engine::serial
