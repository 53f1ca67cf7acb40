#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/AndroidBridge.h"

namespace engine {
class Engine;
}  // namespace engine

namespace platform::sim {

class JsonLinesFile;

/// A simulated Android Java runtime that answers what the installed-package query walks: the
/// player class's static "currentActivity", its "getPackageManager", the package manager's
/// "getInstalledPackages" (flags argument 0), the list's "size" and "get", and each package
/// record's string field "packageName". The installed packages are the given identifiers, in
/// order. Any other class, field or method raises JavaException, as the Java side would.
///
/// Every call is recorded in the record file (SimRecord) with its class, method or field,
/// arguments and result (a returned object as its class name), or the exception it raised; the
/// package list's record names the installed packages:
///
///   {"frame":2,"service":"AndroidBridge","call":"GetStaticObject","class":"org.webgrab.engine.PlayerActivity","field":"currentActivity","result":"android.app.Activity"}
///   {"frame":2,"service":"AndroidBridge","call":"CallObject","class":"android.content.pm.PackageManager","method":"getInstalledPackages","args":[0],"packages":["com.android.vending"],"result":"java.util.ArrayList"}
///   {"frame":2,"service":"AndroidBridge","call":"CallInt","class":"java.util.ArrayList","method":"size","args":[],"result":1}
///   {"frame":2,"service":"AndroidBridge","call":"GetStringField","class":"android.content.pm.PackageInfo","field":"packageName","result":"com.android.vending"}
///
/// Main thread only; the engine and the file outlive it and every object it hands out.
class SimAndroidBridge final : public AndroidBridge {
  public:
    SimAndroidBridge(const engine::Engine& engine, JsonLinesFile& file,
                     std::vector<std::string> installedPackages);

    std::shared_ptr<JavaObject> GetStaticObject(const std::string& className,
                                                const std::string& field) override;

    struct Recorder;

  private:
    std::shared_ptr<const Recorder> recorder_;
    std::shared_ptr<JavaObject> activity_;
};

}  // namespace platform::sim
