#pragma once

#include <string>

namespace platform {

/// The persistent key-value store of the user's state: named ints and strings that outlive the
/// process ("CurrentLevel", "ADS_KEY", "GameSession", ...).
///
/// Main thread only: no operation may be called from another thread, and none calls back.
///
/// A set value is visible to every later get at once; it reaches permanent storage at the next
/// Save() or at an orderly shutdown of the store (an implementation saves when it is destroyed).
/// The game's callers set values without saving: the app saves at the end of every frame, on
/// pause and at quit, so a change reaches permanent storage within one frame. A Save is
/// atomic: it writes every change made since the previous Save, or none of them, so a process
/// that dies at any moment leaves the values of the last completed Save. A Save with nothing
/// changed writes nothing, which keeps a save every frame cheap.
///
/// What it does not do: it never fails towards the caller (a store whose file cannot be read or
/// written logs the error once and goes on in memory, and then never writes over that file, so
/// that a run that could not read the saved values cannot replace them with its own); it does
/// not save on its own timer; it does not convert between kinds (an int key read as a string,
/// or the reverse, yields the default); it does not share live values between processes (each
/// process reads the file once, when the store opens).
class PrefsStore {
  public:
    virtual ~PrefsStore() = default;

    /// The int stored under `key`, or `defaultValue` when the key is absent or holds a string.
    virtual int GetInt(const std::string& key, int defaultValue = 0) = 0;
    /// Stores an int under `key`, replacing any value of either kind.
    virtual void SetInt(const std::string& key, int value) = 0;

    /// The string stored under `key`, or `defaultValue` when the key is absent or holds an int.
    virtual std::string GetString(const std::string& key, const std::string& defaultValue = "") = 0;
    /// Stores a string under `key`, replacing any value of either kind. Any bytes are kept,
    /// embedded NULs included.
    virtual void SetString(const std::string& key, const std::string& value) = 0;

    /// True when `key` holds a value of either kind.
    virtual bool HasKey(const std::string& key) = 0;
    /// Removes `key`; removing an absent key does nothing. Like a set, it reaches permanent
    /// storage at the next Save.
    virtual void DeleteKey(const std::string& key) = 0;

    /// Writes every change since the previous Save to permanent storage in one atomic step;
    /// with no change it writes nothing. A failure is logged by the implementation and the
    /// changes stay pending for the next Save.
    virtual void Save() = 0;
};

}  // namespace platform
