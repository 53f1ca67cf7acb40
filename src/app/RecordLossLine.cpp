/*
 * Prints a summary of lost lines on destruction, from the counters of the record handed over
 * earlier.
 */
#include "app/RecordLossLine.h"

#include <utility>

#include "backends/sim/JsonLinesFile.h"

namespace app {

RecordLossLine::RecordLossLine(std::function<void(const std::string&)> print)
    : print_(std::move(print)) {}

RecordLossLine::~RecordLossLine() {
    // The pointer is null when Watch was never called, and then nothing is printed.
    if (record_ && record_->failedLines() > 0) {
        print_("record: " + std::to_string(record_->failedLines()) + " of " +
               std::to_string(record_->lines()) + " lines not written to " +
               record_->path().string() + " (first: " + record_->firstFailure() + ")");
    }
}

void RecordLossLine::Watch(std::shared_ptr<const platform::sim::JsonLinesFile> record) {
    record_ = std::move(record);
}

}  // namespace app
