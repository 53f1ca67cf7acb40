#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform::sim {
class JsonLinesFile;
}  // namespace platform::sim

namespace app {

/// The last line of a headless run whose simulated SDKs' record lost lines:
///
///   record: 46 of 139 lines not written to DATA/sim-record.jsonl (first: Input/output error)
///
/// Nothing when every line was written. Made before the game, it is gone after it, so the
/// count includes the records written while the game is torn down.
class RecordLossLine {
  public:
    /// `print` writes one line of the run's output; it outlives this.
    explicit RecordLossLine(std::function<void(const std::string&)> print);
    ~RecordLossLine();
    RecordLossLine(const RecordLossLine&) = delete;
    RecordLossLine& operator=(const RecordLossLine&) = delete;

    /// The record file to count; it stays open until this is gone.
    void Watch(std::shared_ptr<const platform::sim::JsonLinesFile> record);

  private:
    std::function<void(const std::string&)> print_;
    std::shared_ptr<const platform::sim::JsonLinesFile> record_;
};

}  // namespace app
