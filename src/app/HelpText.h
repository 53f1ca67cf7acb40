#pragma once

#include <string>

namespace app {

/// What --help says after the options: the exit codes, the files read and written, the
/// environment variables read, and an example.
std::string HelpFooter();

}  // namespace app
