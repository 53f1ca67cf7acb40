#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::serial {

/// Raised by the JSON reader for text that is not JSON and for data that does not fit the
/// record being read. The message names the file (when known) and the member path, and says
/// what was expected; FileName and MemberPath give the two parts on their own.
class JsonError : public std::runtime_error {
  public:
    JsonError(const std::string& message, std::string fileName, std::string memberPath);

    /// The file or key being read; empty when the reader was not told.
    const std::string& FileName() const { return fileName_; }
    /// "androidSettings[1].deviceHardware.threshold_SystemMemory"; empty for the top-level
    /// value and for text that is not JSON.
    const std::string& MemberPath() const { return memberPath_; }

  private:
    std::string fileName_;
    std::string memberPath_;
};

/// A short piece of outside text made fit for a message, such as a name from a document:
/// OutsideText::ForLog with a limit of `limit` bytes.
std::string Excerpt(std::string_view text, std::size_t limit = 64);

}  // namespace engine::serial
