/*
 * Tracks one show from Begin to End, matching notifications by an identifier learned on the way
 * and remembering recently ended ones.
 */
#include "ads/FullScreenShow.h"

#include <algorithm>

namespace ads {

void FullScreenShow::Begin(double realtime) {
    showing_ = true;
    ++serial_;
    id_ = 0;
    lastReport_ = realtime;
}

bool FullScreenShow::Claims(std::uint64_t showId) {
    // Zero skips WasEnded because unused slots of ended_ also hold 0; an ended show's late
    // identifier must stop here, or the new show would adopt it.
    if (!showing_ || (showId != 0 && WasEnded(showId))) {
        return false;
    }
    if (showId != 0) {
        if (id_ == 0) {
            id_ = showId;
        } else if (showId != id_) {
            return false;
        }
    }
    return true;
}

void FullScreenShow::End() {
    if (!showing_) {
        return;
    }
    showing_ = false;
    if (id_ != 0) {
        ended_[nextEnded_] = id_;
        // Wraps at four, so a fifth identified show overwrites the first.
        nextEnded_ = (nextEnded_ + 1) % ended_.size();
    }
}

bool FullScreenShow::WasEnded(std::uint64_t showId) const {
    return std::find(ended_.begin(), ended_.end(), showId) != ended_.end();
}

}  // namespace ads
