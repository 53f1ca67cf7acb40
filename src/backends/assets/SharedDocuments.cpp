#include "backends/assets/SharedDocuments.h"

#include <atomic>
#include <map>
#include <mutex>

#include "engine/scene/SceneDocument.h"

namespace platform {
namespace {

std::atomic<bool> enabled{false};
std::mutex lock;
std::map<std::filesystem::path, SharedDocuments::Entry>& Kept() {
    static std::map<std::filesystem::path, SharedDocuments::Entry> kept;
    return kept;
}

}  // namespace

void SharedDocuments::SetEnabled(bool on) {
    const std::lock_guard<std::mutex> guard(lock);
    enabled = on;
    if (!on) {
        Kept().clear();
    }
}

bool SharedDocuments::Enabled() {
    return enabled;
}

std::optional<SharedDocuments::Entry> SharedDocuments::Find(const std::filesystem::path& file) {
    if (!enabled) {
        return std::nullopt;
    }
    const std::lock_guard<std::mutex> guard(lock);
    const auto it = Kept().find(file);
    if (it == Kept().end()) {
        return std::nullopt;
    }
    return it->second;
}

void SharedDocuments::Keep(const std::filesystem::path& file, Entry entry) {
    const std::lock_guard<std::mutex> guard(lock);
    if (enabled) {
        Kept().insert_or_assign(file, std::move(entry));
    }
}

}  // namespace platform
