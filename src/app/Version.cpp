#include "app/Version.h"

namespace app {

std::string VersionText() {
    // The build's version and commit, set for this file alone so that a new commit recompiles
    // nothing else.
    return std::string(WEBGRAB_PRODUCT_NAME) + " " + WEBGRAB_VERSION + " (commit " +
           WEBGRAB_COMMIT + ")";
}

}  // namespace app
