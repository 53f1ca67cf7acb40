#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "engine/Log.h"

namespace engine {

/// The text of an exception in flight, for the error log.
std::string DescribeException(const std::exception_ptr& e);

/// Runs one step of the frame (a lifecycle moment, a delayed call, an SDK callback). An exception
/// that escapes it is written to the log at error level with its message and ends only that
/// step; the frame and the process go on. Returns false when the step threw.
template <class F>
bool RunGuarded(std::string_view what, F&& step) {
    try {
        step();
        return true;
    } catch (...) {
        std::string line(what);
        line += ": ";
        line += DescribeException(std::current_exception());
        Log::Error(line);
        return false;
    }
}

}  // namespace engine
