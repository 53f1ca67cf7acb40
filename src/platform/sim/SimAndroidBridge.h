#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/AndroidBridge.h"

namespace platform::sim {

/// A simulated Android Java runtime that answers what the installed-package query walks: the
/// player class's static "currentActivity", its "getPackageManager", the package manager's
/// "getInstalledPackages" (flags argument 0), the list's "size" and "get", and each package
/// record's string field "packageName". The installed packages are the given identifiers, in
/// order. Any other class, field or method raises JavaException, as the Java side would.
/// Main thread only.
class SimAndroidBridge final : public AndroidBridge {
  public:
    explicit SimAndroidBridge(std::vector<std::string> installedPackages);

    std::shared_ptr<JavaObject> GetStaticObject(const std::string& className,
                                                const std::string& field) override;

  private:
    std::shared_ptr<JavaObject> activity_;
};

}  // namespace platform::sim
