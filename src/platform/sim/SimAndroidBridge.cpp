/*
 * Simulates, with plain C++ objects, the chain of Java calls that leads from an activity to the
 * names of the installed packages. The constructor builds the chain once from a list of names, and
 * GetStaticObject hands out its head. A caller then goes from the activity to the package manager,
 * to the list, and to a record whose packageName it reads. Requests that the chain does not answer
 * end in a JavaException whose text starts with a Java error class.
 */
#include "platform/sim/SimAndroidBridge.h"

#include <cstdint>
#include <utility>

namespace platform::sim {
namespace {

// Being noreturn lets the value-returning methods below end in this call without a return
// statement.
[[noreturn]] void NoSuchMethod(const std::string& className, const std::string& method) {
    throw JavaException("java.lang.NoSuchMethodError: " + className + "." + method);
}

/// The int argument of a one-int method, or a JavaException.
std::int32_t IntArgument(const std::string& className, const std::string& method,
                         const std::vector<JavaValue>& args) {
    // The size test comes first, so args[0] is not touched when the list is empty. A wrong count
    // and a wrong type both leave the pointer null.
    const auto* value = args.size() == 1 ? std::get_if<std::int32_t>(&args[0]) : nullptr;
    if (!value) {
        // The hint travels as part of the method name: get without arguments gives
        // "java.lang.NoSuchMethodError: java.util.ArrayList.get with these arguments (it takes one
        // int)". This call throws, so the dereference below has a valid pointer.
        NoSuchMethod(className, method + " with these arguments (it takes one int)");
    }
    return *value;
}

/// A Java object of a simulated class; every member not overridden is missing.
class SimObject : public JavaObject {
  public:
    explicit SimObject(std::string className) : className_(std::move(className)) {}

    std::shared_ptr<JavaObject> CallObject(const std::string& method,
                                           const std::vector<JavaValue>&) override {
        NoSuchMethod(className_, method);
    }
    std::int32_t CallInt(const std::string& method, const std::vector<JavaValue>&) override {
        NoSuchMethod(className_, method);
    }
    std::string GetStringField(const std::string& field) override {
        throw JavaException("java.lang.NoSuchFieldError: " + className_ + "." + field);
    }

  protected:
    // Java name of the simulated class, used as the prefix of the error texts.
    const std::string className_;
};

class PackageInfo final : public SimObject {
  public:
    explicit PackageInfo(std::string packageName)
        : SimObject("android.content.pm.PackageInfo"), packageName_(std::move(packageName)) {}
    std::string GetStringField(const std::string& field) override {
        if (field == "packageName") {
            return packageName_;
        }
        return SimObject::GetStringField(field);
    }

  private:
    std::string packageName_;
};

class PackageList final : public SimObject {
  public:
    explicit PackageList(std::vector<std::shared_ptr<JavaObject>> records)
        : SimObject("java.util.ArrayList"), records_(std::move(records)) {}

    std::int32_t CallInt(const std::string& method, const std::vector<JavaValue>& args) override {
        // The argument count is part of the match: size with an argument falls through to the base
        // class and throws.
        if (method == "size" && args.empty()) {
            return static_cast<std::int32_t>(records_.size());
        }
        return SimObject::CallInt(method, args);
    }
    std::shared_ptr<JavaObject> CallObject(const std::string& method,
                                           const std::vector<JavaValue>& args) override {
        if (method != "get") {
            return SimObject::CallObject(method, args);
        }
        const std::int32_t index = IntArgument(className_, method, args);
        // With three records, indexes 0 to 2 pass and 3 throws "Index 3 out of bounds for length
        // 3". An empty list rejects every index.
        if (index < 0 || static_cast<std::size_t>(index) >= records_.size()) {
            throw JavaException("java.lang.IndexOutOfBoundsException: Index " +
                                std::to_string(index) + " out of bounds for length " +
                                std::to_string(records_.size()));
        }
        return records_[static_cast<std::size_t>(index)];
    }

  private:
    std::vector<std::shared_ptr<JavaObject>> records_;
};

class PackageManager final : public SimObject {
  public:
    explicit PackageManager(std::shared_ptr<JavaObject> installed)
        : SimObject("android.content.pm.PackageManager"), installed_(std::move(installed)) {}

    std::shared_ptr<JavaObject> CallObject(const std::string& method,
                                           const std::vector<JavaValue>& args) override {
        if (method == "getInstalledPackages") {
            // Every flag gives the same records here: the query reads only their names.
            (void)IntArgument(className_, method, args);
            // Repeated queries share this one list; nothing is copied.
            return installed_;
        }
        return SimObject::CallObject(method, args);
    }

  private:
    std::shared_ptr<JavaObject> installed_;
};

class Activity final : public SimObject {
  public:
    explicit Activity(std::shared_ptr<JavaObject> packageManager)
        : SimObject("android.app.Activity"), packageManager_(std::move(packageManager)) {}

    std::shared_ptr<JavaObject> CallObject(const std::string& method,
                                           const std::vector<JavaValue>& args) override {
        if (method == "getPackageManager" && args.empty()) {
            return packageManager_;
        }
        return SimObject::CallObject(method, args);
    }

  private:
    std::shared_ptr<JavaObject> packageManager_;
};

}  // namespace

SimAndroidBridge::SimAndroidBridge(std::vector<std::string> installedPackages) {
    std::vector<std::shared_ptr<JavaObject>> records;
    // The non-const reference lets each name be moved out of the by-value parameter. Order and
    // duplicates are kept, so get(i) returns the record of the i-th name.
    for (std::string& name : installedPackages) {
        records.push_back(std::make_shared<PackageInfo>(std::move(name)));
    }
    // Built from the inside out, because each constructor takes the finished object it will
    // return. Ownership runs one way, from activity to records, so there is no reference cycle.
    activity_ = std::make_shared<Activity>(
        std::make_shared<PackageManager>(std::make_shared<PackageList>(std::move(records))));
}

std::shared_ptr<JavaObject> SimAndroidBridge::GetStaticObject(const std::string& className,
                                                              const std::string& field) {
    // Both names must match exactly. The result shares ownership, so a caller that holds it keeps
    // the whole chain alive.
    if (className == kPlayerClassName && field == kCurrentActivityField) {
        return activity_;
    }
    throw JavaException("java.lang.NoSuchFieldError: " + className + "." + field);
}

}  // namespace platform::sim
