/*
 * Keeps a bounded, numbered log of ad events that several threads may append to. Make stamps an
 * entry and Add numbers and stores it; one mutex guards the entries, the last number and the last
 * main-thread stamp. The readers copy entries out under that mutex, so their results stay valid
 * while other threads append.
 */
#include "app/AdTimeline.h"

#include <cstdio>
#include <utility>

#include "engine/Time.h"

namespace app {

const char* ToString(AdTimelineEntry::Kind kind) {
    switch (kind) {
        case AdTimelineEntry::Kind::Call:
            return "call";
        case AdTimelineEntry::Kind::Notification:
            return "notification";
        case AdTimelineEntry::Kind::Decision:
            return "decision";
    }
    return "?";
}

std::string AdTimelineEntry::Line() const {
    char head[160];
    std::snprintf(head, sizeof head, "#%llu frame %lld, game %.2f s, real %.2f s, %s, %s ",
                  static_cast<unsigned long long>(seq), static_cast<long long>(frame), gameSeconds,
                  realSeconds, mainThread ? "main" : "worker", ToString(kind));
    std::string line = head;
    line += format ? std::string(platform::ToString(*format)) + ": " : std::string("SDK: ");
    return line + text;
}

AdTimeline::AdTimeline(const engine::Time& time)
    : time_(time), mainThread_(std::this_thread::get_id()) {}

AdTimelineEntry AdTimeline::Make(AdTimelineEntry::Kind kind,
                                 std::optional<platform::AdFormat> format, std::string text) const {
    AdTimelineEntry entry;
    if (OnMainThread()) {
        entry.frame = time_.frameCount();
        entry.gameSeconds = time_.time();
        entry.realSeconds = time_.realtimeSinceStartup();
    } else {
        // If the last main-thread entry was added at frame 340, a worker's entry says 340 too;
        // before any such entry it says frame 0 and zero seconds.
        const std::lock_guard<std::mutex> lock(mutex_);
        entry.frame = lastMainStamp_.frame;
        entry.gameSeconds = lastMainStamp_.gameSeconds;
        entry.realSeconds = lastMainStamp_.realSeconds;
        entry.mainThread = false;
    }
    entry.kind = kind;
    entry.format = format;
    entry.text = std::move(text);
    return entry;
}

std::uint64_t AdTimeline::Add(AdTimelineEntry entry) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Numbers follow the order of Add, not of Make: an entry made earlier but added later gets the
    // higher number.
    entry.seq = ++lastSeq_;
    if (entry.mainThread) {
        lastMainStamp_.frame = entry.frame;
        lastMainStamp_.gameSeconds = entry.gameSeconds;
        lastMainStamp_.realSeconds = entry.realSeconds;
    }
    // With 500 entries held, adding number 501 drops number 1 and leaves 2 to 501.
    if (entries_.size() == kCapacity) {
        entries_.pop_front();
    }
    entries_.push_back(std::move(entry));
    return lastSeq_;
}

std::uint64_t AdTimeline::Add(AdTimelineEntry::Kind kind, std::optional<platform::AdFormat> format,
                              std::string text) {
    // Make has released the mutex by the time Add locks it; one thread must not lock a std::mutex
    // twice.
    return Add(Make(kind, format, std::move(text)));
}

std::vector<AdTimelineEntry> AdTimeline::Entries(std::optional<platform::AdFormat> format) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<AdTimelineEntry> out;
    for (const AdTimelineEntry& entry : entries_) {
        // Entries without a format, such as those of the SDK's start-up, appear only in the
        // unfiltered list.
        if (!format || entry.format == format) {
            out.push_back(entry);
        }
    }
    return out;
}

std::vector<AdTimelineEntry> AdTimeline::Range(std::uint64_t first, std::uint64_t last) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<AdTimelineEntry> out;
    for (const AdTimelineEntry& entry : entries_) {
        // Numbers already dropped are simply absent, so the result can be shorter than the range
        // asked for.
        if (entry.seq >= first && entry.seq <= last) {
            out.push_back(entry);
        }
    }
    return out;
}

std::uint64_t AdTimeline::lastSeq() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return lastSeq_;
}

}  // namespace app
