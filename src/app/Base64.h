#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

/// `bytes` in base 64 (RFC 4648, with padding, no line breaks).
std::string EncodeBase64(std::string_view bytes);
/// The bytes `text` encodes in base 64 (RFC 4648, padded); none when it is not such a text.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace app
