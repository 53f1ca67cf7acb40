#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ads {

/// One full-screen format's show of ours, from the show call to its end, and which of the SDK's
/// show notifications belong to it.
///
/// A network names the show a notification is for by `platform::AdInfo::showId` (0 when it
/// names none). The show learns its identifier from its first notification that carries one; a
/// notification that names a show already ended, or another show than ours, is not for the show
/// on screen. Main thread only, like the controller that owns it.
class FullScreenShow {
  public:
    /// A show was asked for at `realtime` seconds: it is on screen until End.
    void Begin(double realtime);
    /// A notification naming `showId` is for the show on screen: one is on screen, and the
    /// notification names no show, or this one (the first identifier it is told becomes its
    /// own), and not one that has ended.
    bool Claims(std::uint64_t showId);
    /// The show on screen has ended (closed, failed, or released); its identifier is kept so
    /// that late notifications of it are known.
    void End();
    /// A notification of the show on screen came at `realtime` seconds.
    void NoteReport(double realtime) { lastReport_ = realtime; }

    bool showing() const { return showing_; }
    /// Counts the shows begun, so that a wait started for one show knows it is still that show.
    std::uint64_t serial() const { return serial_; }
    /// The identifier of the show on screen, or of the last one; 0 while unknown.
    std::uint64_t id() const { return id_; }
    /// Real seconds of the show request or of the last notification of the show on screen.
    double lastReport() const { return lastReport_; }

  private:
    bool WasEnded(std::uint64_t showId) const;

    bool showing_ = false;
    std::uint64_t serial_ = 0;
    std::uint64_t id_ = 0;
    double lastReport_ = 0.0;
    /// The identifiers of the last shows that ended, oldest overwritten first.
    std::array<std::uint64_t, 4> ended_{};
    std::size_t nextEnded_ = 0;
};

}  // namespace ads
