/*
 * Opens the file once in append mode and writes each record as one flushed line; a failed open, or
 * a later failed write, leaves the stream in an error state that makes following Append calls
 * return without writing.
 */
#include "platform/sim/JsonLinesFile.h"

#include <utility>

#include "engine/Log.h"
#include "engine/serialization/JsonRecord.h"

namespace platform::sim {

JsonLinesFile::JsonLinesFile(std::filesystem::path path) : path_(std::move(path)) {
    out_.open(path_, std::ios::binary | std::ios::app);
    if (!out_) {
        engine::Log::Error("Cannot open " + path_.string() +
                           " for appending: the simulated SDKs' calls are not recorded. Check "
                           "that the data folder is writable");
    }
}

void JsonLinesFile::Append(const engine::serial::Json& record) {
    if (!out_) {
        return;
    }
    out_ << engine::serial::DumpJson(record) << '\n';
    out_.flush();
}

}  // namespace platform::sim
