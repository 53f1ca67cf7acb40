/*
 * A process-wide cache keyed by file path, in three maps: parsed documents, raw bytes, and whether
 * a path is a regular file. Bytes and IsRegularFile fill their own maps on a miss, while documents
 * come from callers, through Find and then Keep. One mutex guards the maps, and the on/off flag
 * changes only under it. Keys are the paths as given, so two spellings of one file get separate
 * entries.
 */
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

std::map<std::filesystem::path, std::optional<std::string>>& KeptBytes() {
    static std::map<std::filesystem::path, std::optional<std::string>> kept;
    return kept;
}

std::map<std::filesystem::path, bool>& KeptKinds() {
    static std::map<std::filesystem::path, bool> kept;
    return kept;
}

}  // namespace

void SharedDocuments::SetEnabled(bool on) {
    const std::lock_guard<std::mutex> guard(lock);
    // Flag and maps change under one lock, so no insertion can slip in after the clearing.
    enabled = on;
    if (!on) {
        Kept().clear();
        KeptBytes().clear();
        KeptKinds().clear();
    }
}

std::optional<std::string> SharedDocuments::Bytes(const std::filesystem::path& file,
                                                  const Reader& read) {
    if (!enabled) {
        return read(file);
    }
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (const auto it = KeptBytes().find(file); it != KeptBytes().end()) {
            return it->second;
        }
    }
    // Read without the lock, so a slow file does not hold up other threads. Two threads that miss
    // together both read, and the later insertion replaces the earlier.
    std::optional<std::string> bytes = read(file);
    const std::lock_guard<std::mutex> guard(lock);
    // Checked again because the sharing may have been switched off during the read. A failed read
    // is kept too, as an empty optional, and is not retried while the sharing stays on.
    if (enabled) {
        KeptBytes().insert_or_assign(file, bytes);
    }
    return bytes;
}

bool SharedDocuments::IsRegularFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!enabled) {
        return std::filesystem::is_regular_file(file, ec);
    }
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (const auto it = KeptKinds().find(file); it != KeptKinds().end()) {
            return it->second;
        }
    }
    // An error counts as not regular, and that answer is kept like any other.
    const bool regular = std::filesystem::is_regular_file(file, ec);
    const std::lock_guard<std::mutex> guard(lock);
    if (enabled) {
        KeptKinds().insert_or_assign(file, regular);
    }
    return regular;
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
