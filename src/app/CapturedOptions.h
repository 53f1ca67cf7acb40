#pragma once

#include <string>

#include "app/Options.h"
#include "engine/serialization/JsonFwd.h"

namespace app {

/// The options of a run as a capture keeps them (RunCapture): what the run plays with, every
/// number exact; the log level, the report and the capture file themselves are left out, since
/// they change nothing of the run.
engine::serial::Json CapturedOptionsJson(const Options& options);

/// The options `json` holds, as CapturedOptionsJson wrote them. Returns what is wrong (a
/// member missing or of the wrong kind, a fault that does not read), naming the member; empty,
/// with `out` set, when nothing is.
std::string ReadCapturedOptions(const engine::serial::Json& json, Options& out);

}  // namespace app
