#pragma once

#include <string>

namespace app {

/// What `webgrab --version` prints: the program, its version and the commit it was built from
/// ("webgrab 0.1.0 (commit 3df72b6a1c2e)"), without a line end.
std::string VersionText();

}  // namespace app
