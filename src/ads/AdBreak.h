#pragma once

namespace ads {

/// The interstitial request of the level-complete ad break, for the "LevelComplete" placement.
/// Returns at once: the caller does not learn whether an ad showed and does not wait for one.
/// Without a live ad controller the request is skipped. Main thread only.
void RequestLevelCompleteAd();

}  // namespace ads
