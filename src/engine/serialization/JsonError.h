#pragma once

#include <stdexcept>
#include <string>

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

}  // namespace engine::serial
