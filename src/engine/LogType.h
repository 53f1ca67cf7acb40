#pragma once

namespace engine {

/// The kind of a log line. From the weightiest down: Error, Warning, Info, and Debug, the
/// detail of every call (the simulated SDKs' call-by-call records) for whoever traces a fault.
enum class LogType { Info, Warning, Error, Debug };

const char* ToString(LogType type);

/// True when a line of `type` weighs at least as much as `level`: at Warning, warnings and
/// errors; at Debug, every line.
bool WeighsAtLeast(LogType type, LogType level);

}  // namespace engine
