#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/AndroidBridge.h"
#include "support/CallRecorder.h"

namespace fakes {

class FakeJavaObject;

/// "0", "true", "text", an object's name or "null": the text of a Java argument in the record.
inline std::string FormatJavaValue(const platform::JavaValue& value);

/// A Java object whose methods and fields the test defines. A method or field it was not given
/// raises JavaException, as the Java side would. Every call and field read is recorded in the
/// bridge's `calls` as "<object>.<member>(args)", e.g. "packageManager.getInstalledPackages(0)"
/// or "package0.packageName()"; ThrowOn takes the same "<object>.<member>".
class FakeJavaObject final : public platform::JavaObject {
  public:
    using ObjectMethod = std::function<std::shared_ptr<platform::JavaObject>(
        const std::vector<platform::JavaValue>&)>;
    using IntMethod = std::function<std::int32_t(const std::vector<platform::JavaValue>&)>;

    FakeJavaObject(std::string name, CallRecorder& calls) : name_(std::move(name)), calls_(calls) {}

    const std::string& Name() const { return name_; }

    void SetObjectMethod(const std::string& method, ObjectMethod body) {
        objectMethods_[method] = std::move(body);
    }
    /// A method that answers `result` whatever its arguments.
    void SetObjectMethod(const std::string& method, std::shared_ptr<platform::JavaObject> result) {
        objectMethods_[method] = [result](const auto&) { return result; };
    }
    void SetIntMethod(const std::string& method, IntMethod body) {
        intMethods_[method] = std::move(body);
    }
    void SetIntMethod(const std::string& method, std::int32_t result) {
        intMethods_[method] = [result](const auto&) { return result; };
    }
    void SetStringField(const std::string& field, std::string value) {
        stringFields_[field] = std::move(value);
    }

    std::shared_ptr<platform::JavaObject> CallObject(
        const std::string& method, const std::vector<platform::JavaValue>& args) override {
        Record(method, args);
        auto it = objectMethods_.find(method);
        if (it == objectMethods_.end()) {
            throw platform::JavaException("java.lang.NoSuchMethodError: " + name_ + "." + method);
        }
        return it->second(args);
    }

    std::int32_t CallInt(const std::string& method,
                         const std::vector<platform::JavaValue>& args) override {
        Record(method, args);
        auto it = intMethods_.find(method);
        if (it == intMethods_.end()) {
            throw platform::JavaException("java.lang.NoSuchMethodError: " + name_ + "." + method);
        }
        return it->second(args);
    }

    std::string GetStringField(const std::string& field) override {
        calls_.Record(name_ + "." + field);
        auto it = stringFields_.find(field);
        if (it == stringFields_.end()) {
            throw platform::JavaException("java.lang.NoSuchFieldError: " + name_ + "." + field);
        }
        return it->second;
    }

  private:
    void Record(const std::string& method, const std::vector<platform::JavaValue>& args) {
        std::vector<std::string> texts;
        texts.reserve(args.size());
        for (const platform::JavaValue& arg : args) {
            texts.push_back(FormatJavaValue(arg));
        }
        calls_.RecordArgs(name_ + "." + method, std::move(texts));
    }

    std::string name_;
    CallRecorder& calls_;
    std::map<std::string, ObjectMethod> objectMethods_;
    std::map<std::string, IntMethod> intMethods_;
    std::map<std::string, std::string> stringFields_;
};

inline std::string FormatJavaValue(const platform::JavaValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::shared_ptr<platform::JavaObject>>) {
                if (!v) {
                    return "null";
                }
                const auto* fake = dynamic_cast<const FakeJavaObject*>(v.get());
                return fake ? fake->Name() : std::string("object");
            } else {
                return FormatArg(v);
            }
        },
        value);
}

/// The Java runtime as a test scripts it. Static fields are set with SetStaticObject;
/// InstallPackages builds the usual chain current activity -> package manager -> installed
/// package list. Every access is recorded in `calls`, static reads as
/// "GetStaticObject(class, field)". ThrowJavaExceptionOn makes an access raise.
/// NOTE: the objects refer to `calls`: the bridge outlives them in a test.
class FakeAndroidBridge final : public platform::AndroidBridge {
  public:
    CallRecorder calls;

    /// A new object named `name` for the log; define its members, then hand it out.
    std::shared_ptr<FakeJavaObject> MakeObject(const std::string& name) {
        return std::make_shared<FakeJavaObject>(name, calls);
    }

    void SetStaticObject(const std::string& className, const std::string& field,
                         std::shared_ptr<platform::JavaObject> value) {
        statics_[{className, field}] = std::move(value);
    }

    /// The player class's current activity ("activity") with "getPackageManager" answering
    /// "packageManager", whose "getInstalledPackages" (flags 0 only) answers "packages": a list
    /// with "size" and "get"(index) of records "package0", "package1", ... whose string field
    /// "packageName" holds `packageNames` in order. Returns the activity for further scripting.
    std::shared_ptr<FakeJavaObject> InstallPackages(const std::vector<std::string>& packageNames) {
        std::vector<std::shared_ptr<platform::JavaObject>> records;
        for (std::size_t i = 0; i < packageNames.size(); ++i) {
            auto record = MakeObject("package" + std::to_string(i));
            record->SetStringField("packageName", packageNames[i]);
            records.push_back(record);
        }
        auto list = MakeObject("packages");
        list->SetIntMethod("size", static_cast<std::int32_t>(records.size()));
        list->SetObjectMethod("get", [records](const std::vector<platform::JavaValue>& args) {
            const auto* index = args.size() == 1 ? std::get_if<std::int32_t>(&args[0]) : nullptr;
            if (!index) {
                throw platform::JavaException("java.lang.NoSuchMethodError: get takes one int");
            }
            if (*index < 0 || static_cast<std::size_t>(*index) >= records.size()) {
                throw platform::JavaException("java.lang.IndexOutOfBoundsException: Index " +
                                              std::to_string(*index) + " out of bounds");
            }
            return records[static_cast<std::size_t>(*index)];
        });
        auto packageManager = MakeObject("packageManager");
        packageManager->SetObjectMethod(
            "getInstalledPackages",
            [list](const std::vector<platform::JavaValue>& args)
                -> std::shared_ptr<platform::JavaObject> {
                const auto* flags =
                    args.size() == 1 ? std::get_if<std::int32_t>(&args[0]) : nullptr;
                if (!flags) {
                    throw platform::JavaException(
                        "java.lang.NoSuchMethodError: getInstalledPackages takes one int");
                }
                if (*flags != 0) {
                    throw platform::JavaException(
                        "FakeAndroidBridge: only flags 0 are scripted, got " +
                        std::to_string(*flags));
                }
                return list;
            });
        auto activity = MakeObject("activity");
        activity->SetObjectMethod("getPackageManager", packageManager);
        SetStaticObject(kPlayerClassName, kCurrentActivityField, activity);
        return activity;
    }

    /// Accesses recorded as `op` (see FakeJavaObject) raise JavaException(`message`).
    void ThrowJavaExceptionOn(const std::string& op, const std::string& message,
                              int times = CallRecorder::kAlways) {
        calls.ThrowOn(op, std::make_exception_ptr(platform::JavaException(message)), times);
    }

    std::shared_ptr<platform::JavaObject> GetStaticObject(const std::string& className,
                                                          const std::string& field) override {
        calls.Record("GetStaticObject", className, field);
        auto it = statics_.find({className, field});
        if (it == statics_.end()) {
            throw platform::JavaException("java.lang.NoSuchFieldError: " + className + "." + field);
        }
        return it->second;
    }

  private:
    std::map<std::pair<std::string, std::string>, std::shared_ptr<platform::JavaObject>> statics_;
};

}  // namespace fakes
