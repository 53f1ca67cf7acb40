#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// Text that comes from outside the program (remote values, fetched documents, device
/// strings, names read from files) made fit to be written where a person or a tool reads it.
/// A piece that is cut ends with "… (N more bytes)", N counting the bytes of the original left
/// out; a piece within its limit is given back whole.
class OutsideText {
  public:
    /// Bytes of one piece of outside text in a log line, escapes included.
    static constexpr std::size_t kLogBytes = 4096;
    /// Bytes of one piece of outside text in a JSON record, such as one string member of a
    /// line of the simulated SDKs' record file.
    static constexpr std::size_t kRecordBytes = std::size_t{64} * 1024;

    /// `text` for a log line or a message: C0 control characters, DEL and the C1 controls
    /// (U+0080 to U+009F) written as \u00XX, each byte that is not part of well-formed UTF-8 as
    /// \xXX, so that no value reaches a terminal as a control sequence or breaks a line; cut
    /// at a character boundary so that at most `limit` bytes come before the note of what was
    /// left out. A backslash stays as it is.
    static std::string ForLog(std::string_view text, std::size_t limit = kLogBytes);

    /// `text` for a JSON record, whose writer escapes it: only cut, at a character boundary,
    /// to at most `limit` bytes before the note of what was left out.
    static std::string ForRecord(std::string_view text, std::size_t limit = kRecordBytes);
};

}  // namespace engine
