#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/PrefsStore.h"

namespace test {

/// An in-memory PrefsStore for tests. It keeps two sets of values: the live ones, which every
/// get answers, and the saved snapshot, which each Save takes and which stands for what
/// permanent storage holds. A test can thus tell "set and saved" (SavedInt changes) from "set
/// without a save" (only GetInt changes), and replay a launch after a crash (DropUnsaved) or
/// after an orderly quit (QuitOrderly).
class FakePrefsStore final : public platform::PrefsStore {
  public:
    int GetInt(const std::string& key, int defaultValue = 0) override {
        return IntIn(live_, key).value_or(defaultValue);
    }
    void SetInt(const std::string& key, int value) override { live_[key] = value; }
    std::string GetString(const std::string& key, const std::string& defaultValue = "") override {
        return StringIn(live_, key).value_or(defaultValue);
    }
    void SetString(const std::string& key, const std::string& value) override {
        live_[key] = value;
    }
    bool HasKey(const std::string& key) override { return live_.contains(key); }
    void DeleteKey(const std::string& key) override { live_.erase(key); }
    void Save() override {
        ++saveCount_;
        saved_ = live_;
    }

    /// As if an earlier run had saved `value`: live and saved at once, no Save counted.
    void SeedInt(const std::string& key, int value) { live_[key] = saved_[key] = value; }
    void SeedString(const std::string& key, const std::string& value) {
        live_[key] = saved_[key] = value;
    }

    /// Save calls so far (QuitOrderly and the seeds do not count).
    int SaveCount() const { return saveCount_; }
    /// The int under `key` in the saved snapshot; none when absent there or a string.
    std::optional<int> SavedInt(const std::string& key) const { return IntIn(saved_, key); }
    /// The string under `key` in the saved snapshot; none when absent there or an int.
    std::optional<std::string> SavedString(const std::string& key) const {
        return StringIn(saved_, key);
    }
    bool SavedHasKey(const std::string& key) const { return saved_.contains(key); }
    /// True when some live value differs from the saved snapshot.
    bool HasUnsavedChanges() const { return live_ != saved_; }

    /// The process died without an orderly quit: the live values fall back to the saved
    /// snapshot, as the next launch would read them.
    void DropUnsaved() { live_ = saved_; }
    /// The orderly quit, which saves what is pending without a Save request.
    void QuitOrderly() { saved_ = live_; }

  private:
    using Value = std::variant<int, std::string>;
    using Values = std::map<std::string, Value>;

    static std::optional<int> IntIn(const Values& values, const std::string& key) {
        auto it = values.find(key);
        if (it == values.end() || !std::holds_alternative<int>(it->second)) {
            return std::nullopt;
        }
        return std::get<int>(it->second);
    }
    static std::optional<std::string> StringIn(const Values& values, const std::string& key) {
        auto it = values.find(key);
        if (it == values.end() || !std::holds_alternative<std::string>(it->second)) {
            return std::nullopt;
        }
        return std::get<std::string>(it->second);
    }

    Values live_;
    Values saved_;
    int saveCount_ = 0;
};

}  // namespace test
