#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// A bridge to the Android Java runtime: static fields of Java classes, and method calls and
// field reads on the Java objects reached from them.
//
// Threads: called on the main thread; it has no callbacks.
//
// Failures: every error of the Java side (no such class, method or field, a Java exception, no
// Java runtime on this machine) is raised as JavaException; the bridge catches nothing for the
// caller. What it does not do: it caches no lookups and converts no Java collections (a list
// is a JavaObject whose "size" and "get" the caller calls).

namespace platform {

class JavaObject;

/// An argument of a Java call; a null object is a null shared_ptr.
using JavaValue = std::variant<bool, std::int32_t, std::int64_t, double, std::string,
                               std::shared_ptr<JavaObject>>;

/// An error raised on the Java side or by the bridge.
class JavaException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// A reference to a Java object. The handle keeps the Java object alive.
class JavaObject {
  public:
    virtual ~JavaObject() = default;

    /// Calls `method` and returns its object result; null for a Java null.
    virtual std::shared_ptr<JavaObject> CallObject(const std::string& method,
                                                   const std::vector<JavaValue>& args) = 0;
    /// Calls `method` and returns its int result.
    virtual std::int32_t CallInt(const std::string& method, const std::vector<JavaValue>& args) = 0;
    /// Reads the string field `field`; a Java null reads as the empty string.
    virtual std::string GetStringField(const std::string& field) = 0;
};

class AndroidBridge {
  public:
    /// The engine's Android player class and its static field that holds the current activity.
    static constexpr const char* kPlayerClassName = "org.webgrab.engine.PlayerActivity";
    static constexpr const char* kCurrentActivityField = "currentActivity";

    virtual ~AndroidBridge() = default;

    /// The static object field `field` of the Java class `className` (dotted name); null for
    /// a Java null.
    virtual std::shared_ptr<JavaObject> GetStaticObject(const std::string& className,
                                                        const std::string& field) = 0;
};

}  // namespace platform
