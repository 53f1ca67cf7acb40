/*
 * Imitates the small part of Android's Java world needed to list installed packages, and records
 * each call made on it. The constructor builds a fixed chain of objects: an activity gives a
 * package manager, which gives a list, which gives one object per package holding its name.
 * Callers enter through GetStaticObject and follow the chain with CallObject, CallInt and
 * GetStringField. These public calls wrap the protected Answer methods that the simulated classes
 * override, and Recorded writes one line for each, whether it returns or raises a JavaException.
 * All objects share one recorder.
 */
#include "backends/sim/SimAndroidBridge.h"

#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "backends/sim/JsonLinesFile.h"
#include "backends/sim/SimRecord.h"
#include "engine/serialization/ReadContext.h"

namespace platform::sim {

/// Where the bridge and its objects record the calls they receive.
struct SimAndroidBridge::Recorder {
    // Plain references: an object kept by a caller keeps the recorder alive, but not the engine or
    // the file, which must outlive every call made on it.
    const engine::Engine& engine;
    JsonLinesFile& file;

    engine::serial::Json Record(const char* call) const {
        return SimRecord::Call(engine, "AndroidBridge", call);
    }
    void Write(const engine::serial::Json& record) const { file.Append(record); }
};

namespace {

// Being noreturn, it can end a function that has a return type without a return statement after
// it.
[[noreturn]] void NoSuchMethod(const std::string& className, const std::string& method) {
    throw JavaException("java.lang.NoSuchMethodError: " + className + "." + method);
}

/// The int argument of a one-int method, or a JavaException.
std::int32_t IntArgument(const std::string& className, const std::string& method,
                         const std::vector<JavaValue>& args) {
    // The argument count is tested before the element is touched, so an empty list gives a null
    // pointer here instead of an access out of range.
    const auto* value = args.size() == 1 ? std::get_if<std::int32_t>(&args[0]) : nullptr;
    if (!value) {
        NoSuchMethod(className, method + " with these arguments (it takes one int)");
    }
    return *value;
}

/// An argument as recorded: its value, an object as "object", a null object as null.
engine::serial::Json ArgumentsJson(const std::vector<JavaValue>& args) {
    // A call without arguments is recorded as [] because the list starts as an array, not as a
    // null value.
    engine::serial::Json list = engine::serial::Json::array();
    for (const JavaValue& arg : args) {
        std::visit(
            [&list](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                // Object handles have no JSON form, so they need a branch chosen at compile time;
                // the other alternatives must convert to JSON by themselves, and a new one that
                // does not will fail to compile.
                if constexpr (std::is_same_v<T, std::shared_ptr<JavaObject>>) {
                    list.push_back(value ? engine::serial::Json("object") : nullptr);
                } else {
                    list.push_back(value);
                }
            },
            arg);
    }
    return list;
}

/// Runs `answer` and records the call with its result, or with the Java exception it raised.
template <class Answer>
auto Recorded(const SimAndroidBridge::Recorder& recorder, engine::serial::Json record,
              Answer&& answer) {
    // The answer runs first and may add to the record through the reference, so whatever it added
    // before raising is still written. The line is written after the answer, which places the
    // records of calls made inside it ahead of its own. An exception of another type passes
    // through without a record.
    try {
        auto result = answer(record);
        recorder.Write(record);
        return result;
    } catch (const JavaException& e) {
        record["exception"] = e.what();
        recorder.Write(record);
        throw;
    }
}

/// A Java object of a simulated class; every member not answered is missing. Each call is
/// recorded with the object's class, the method or field, the arguments and the result.
class SimObject : public JavaObject {
  public:
    // The class name serves both the records and the texts of the Java errors.
    SimObject(std::shared_ptr<const SimAndroidBridge::Recorder> recorder, std::string className)
        : recorder_(std::move(recorder)), className_(std::move(className)) {}

    // The three public calls are final, so a derived class can change an answer but cannot skip
    // its recording.
    std::shared_ptr<JavaObject> CallObject(const std::string& method,
                                           const std::vector<JavaValue>& args) final {
        return Recorded(*recorder_, Record("CallObject", method, args),
                        [&](engine::serial::Json& record) {
                            std::shared_ptr<JavaObject> result = AnswerObject(method, args, record);
                            // The cast gives null for a null result and also for an object that is
                            // not a SimObject; both are recorded with a null result, while the
                            // caller still receives the object itself.
                            const auto* simulated = dynamic_cast<const SimObject*>(result.get());
                            record["result"] =
                                simulated ? engine::serial::Json(simulated->className_) : nullptr;
                            return result;
                        });
    }
    std::int32_t CallInt(const std::string& method, const std::vector<JavaValue>& args) final {
        return Recorded(*recorder_, Record("CallInt", method, args),
                        [&](engine::serial::Json& record) {
                            const std::int32_t result = AnswerInt(method, args);
                            record["result"] = result;
                            return result;
                        });
    }
    std::string GetStringField(const std::string& field) final {
        engine::serial::Json record = recorder_->Record("GetStringField");
        record["class"] = className_;
        record["field"] = field;
        return Recorded(*recorder_, std::move(record), [&](engine::serial::Json& r) {
            std::string result = AnswerStringField(field);
            r["result"] = result;
            return result;
        });
    }

  protected:
    /// The answers; `record` takes what the answer adds to the call's record.
    virtual std::shared_ptr<JavaObject> AnswerObject(const std::string& method,
                                                     const std::vector<JavaValue>&,
                                                     engine::serial::Json& /*record*/) {
        // Overrides hand whatever they do not recognise back to these defaults, so an unknown
        // method or field ends in the matching Java error, as it would on a device.
        NoSuchMethod(className_, method);
    }
    virtual std::int32_t AnswerInt(const std::string& method, const std::vector<JavaValue>&) {
        NoSuchMethod(className_, method);
    }
    virtual std::string AnswerStringField(const std::string& field) {
        throw JavaException("java.lang.NoSuchFieldError: " + className_ + "." + field);
    }

    // Shared, so an object stays able to record even after the bridge that made it is gone.
    const std::shared_ptr<const SimAndroidBridge::Recorder> recorder_;
    const std::string className_;

  private:
    engine::serial::Json Record(const char* call, const std::string& method,
                                const std::vector<JavaValue>& args) const {
        engine::serial::Json record = recorder_->Record(call);
        record["class"] = className_;
        record["method"] = method;
        record["args"] = ArgumentsJson(args);
        return record;
    }
};

// One installed package, with its name as the single readable field; any other field raises
// NoSuchFieldError.
class PackageInfo final : public SimObject {
  public:
    PackageInfo(std::shared_ptr<const SimAndroidBridge::Recorder> recorder, std::string packageName)
        : SimObject(std::move(recorder), "android.content.pm.PackageInfo"),
          packageName_(std::move(packageName)) {}

  protected:
    std::string AnswerStringField(const std::string& field) override {
        if (field == "packageName") {
            return packageName_;
        }
        return SimObject::AnswerStringField(field);
    }

  private:
    std::string packageName_;
};

// Answers size and get like a Java list. The records are created once by the bridge, so asking
// twice for an index returns the same object.
class PackageList final : public SimObject {
  public:
    PackageList(std::shared_ptr<const SimAndroidBridge::Recorder> recorder,
                std::vector<std::shared_ptr<JavaObject>> records)
        : SimObject(std::move(recorder), "java.util.ArrayList"), records_(std::move(records)) {}

  protected:
    std::int32_t AnswerInt(const std::string& method, const std::vector<JavaValue>& args) override {
        // The arguments are part of the match, as with Java overloads: size called with an
        // argument is a missing method.
        if (method == "size" && args.empty()) {
            return static_cast<std::int32_t>(records_.size());
        }
        return SimObject::AnswerInt(method, args);
    }
    std::shared_ptr<JavaObject> AnswerObject(const std::string& method,
                                             const std::vector<JavaValue>& args,
                                             engine::serial::Json& record) override {
        if (method != "get") {
            return SimObject::AnswerObject(method, args, record);
        }
        const std::int32_t index = IntArgument(className_, method, args);
        // The negative test comes before the cast to an unsigned type. With three packages,
        // indexes 0 to 2 are valid, and 3 raises "Index 3 out of bounds for length 3".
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

// Holds the package list and, beside it, the plain names, which serve just to show in the record
// what the query returned.
class PackageManager final : public SimObject {
  public:
    PackageManager(std::shared_ptr<const SimAndroidBridge::Recorder> recorder,
                   std::shared_ptr<JavaObject> installed, std::vector<std::string> names)
        : SimObject(std::move(recorder), "android.content.pm.PackageManager"),
          installed_(std::move(installed)),
          names_(std::move(names)) {}

  protected:
    std::shared_ptr<JavaObject> AnswerObject(const std::string& method,
                                             const std::vector<JavaValue>& args,
                                             engine::serial::Json& record) override {
        if (method == "getInstalledPackages") {
            // Every flag gives the same records here: the query reads only their names.
            (void)IntArgument(className_, method, args);
            // Reached only when the flags argument is a single int; otherwise the check above has
            // already raised. Each query returns the same list object rather than a fresh copy.
            record["packages"] = names_;
            return installed_;
        }
        return SimObject::AnswerObject(method, args, record);
    }

  private:
    std::shared_ptr<JavaObject> installed_;
    std::vector<std::string> names_;
};

// The entry object of the chain; it answers getPackageManager without arguments and nothing else.
class Activity final : public SimObject {
  public:
    Activity(std::shared_ptr<const SimAndroidBridge::Recorder> recorder,
             std::shared_ptr<JavaObject> packageManager)
        : SimObject(std::move(recorder), "android.app.Activity"),
          packageManager_(std::move(packageManager)) {}

  protected:
    std::shared_ptr<JavaObject> AnswerObject(const std::string& method,
                                             const std::vector<JavaValue>& args,
                                             engine::serial::Json& record) override {
        if (method == "getPackageManager" && args.empty()) {
            return packageManager_;
        }
        return SimObject::AnswerObject(method, args, record);
    }

  private:
    std::shared_ptr<JavaObject> packageManager_;
};

}  // namespace

SimAndroidBridge::SimAndroidBridge(const engine::Engine& engine, JsonLinesFile& file,
                                   std::vector<std::string> installedPackages)
    : recorder_(std::make_shared<const Recorder>(Recorder{engine, file})) {
    // The chain is built from the inside out, since each object takes the one it returns in its
    // constructor.
    std::vector<std::shared_ptr<JavaObject>> records;
    records.reserve(installedPackages.size());
    // The names are copied here because the same vector is moved into the package manager below;
    // moving them out in this loop would leave the manager with emptied names.
    for (const std::string& name : installedPackages) {
        records.push_back(std::make_shared<PackageInfo>(recorder_, name));
    }
    // The two moves concern different vectors, so the order in which the arguments are evaluated
    // does not matter.
    activity_ = std::make_shared<Activity>(
        recorder_, std::make_shared<PackageManager>(
                       recorder_, std::make_shared<PackageList>(recorder_, std::move(records)),
                       std::move(installedPackages)));
}

std::shared_ptr<JavaObject> SimAndroidBridge::GetStaticObject(const std::string& className,
                                                              const std::string& field) {
    engine::serial::Json record = recorder_->Record("GetStaticObject");
    record["class"] = className;
    record["field"] = field;
    return Recorded(*recorder_, std::move(record), [&](engine::serial::Json& r) {
        // Class and field must both match. Any other pair raises NoSuchFieldError inside the
        // lambda, so Recorded writes the failed lookup too before passing the exception on.
        if (className == kPlayerClassName && field == kCurrentActivityField) {
            // The name is written by hand and must stay equal to the one Activity gives its base
            // class, or the records would disagree about the same object.
            r["result"] = "android.app.Activity";
            return activity_;
        }
        throw JavaException("java.lang.NoSuchFieldError: " + className + "." + field);
    });
}

}  // namespace platform::sim
