#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/serialization/JsonFwd.h"

namespace engine::serial {
template <class T>
class Schema;
}  // namespace engine::serial

namespace app::simulate {

/// Uniform numbers for the player model, from one 64-bit seed: the same seed gives the same
/// numbers on every machine (no standard-library distribution, whose results differ between
/// library versions).
class ModelRandom {
  public:
    explicit ModelRandom(std::uint64_t seed) : state_(seed) {}
    /// The seed of the numbers of one simulated player's session `session`, from the run's seed:
    /// a player's numbers do not depend on which worker plays it or on the players before it.
    static std::uint64_t SeedFor(std::uint64_t runSeed, std::uint64_t player,
                                 std::uint64_t session);
    /// A uniform number in [0, 1).
    double Uniform();
    /// True with chance `p` (0 or less: never; 1 or more: always).
    bool Chance(double p) { return Uniform() < p; }

  private:
    std::uint64_t state_;
};

/// A quantity that varies from player to player or session to session, drawn from one of four
/// shapes and kept within [min, max]:
///
///   {"shape": "fixed", "value": 8}
///   {"shape": "uniform", "min": 5, "max": 60}
///   {"shape": "exponential", "mean": 240}
///   {"shape": "lognormal", "median": 8, "sigma": 0.6, "min": 1, "max": 60}
struct Spread {
    std::string shape = "fixed";
    double value = 0.0;
    double mean = 0.0;
    double median = 0.0;
    double sigma = 0.0;
    double min = 0.0;
    /// None: unbounded above.
    std::optional<double> max;

    static Spread Fixed(double value);
    static Spread Uniform(double min, double max);
    static Spread Exponential(double mean);
    static Spread LogNormal(double median, double sigma, double min, double max);

    double Draw(ModelRandom& random) const;
    /// Empty when the shape is known and its figures are finite and in range, else what is
    /// wrong, naming `where` (the member's path).
    std::string Problem(std::string_view where) const;

    static void Describe(engine::serial::Schema<Spread>& s);
};

/// The chance that a player quits right after a full-screen ad closes: `base`, plus `perAd`
/// for each full-screen ad per minute the session has shown so far, at most `max`. These are
/// parameters for asking "what if", not figures measured on players.
struct QuitAfterAd {
    double base = 0.02;
    double perAdPerMinute = 0.1;
    double max = 0.5;

    double Chance(double adsPerMinute) const;
    static void Describe(engine::serial::Schema<QuitAfterAd>& s);
};

/// How the simulated players play, read from a settings file (sandbox/player-model.json
/// ships with the game; every member is optional):
///
///   "sessionsPerPlayer"        launches of the game by one player (rounded, at least 1)
///   "levelsPerSession"         levels a player means to play in one launch (rounded, at
///                              least 1); a quit after an ad ends the launch sooner
///   "backgroundChancePerLevel" the chance, at each level's start, that the player switches
///                              to another app for a while
///   "backgroundSeconds"        how long such a spell lasts
///   "quitAfterAd"              the chance to quit after a full-screen ad (QuitAfterAd)
struct PlayerModel {
    static constexpr const char* kShippedFileName = "player-model.json";

    Spread sessionsPerPlayer = Spread::Fixed(3);
    Spread levelsPerSession = Spread::LogNormal(8, 0.6, 1, 60);
    double backgroundChancePerLevel = 0.05;
    Spread backgroundSeconds = Spread::Uniform(5, 60);
    QuitAfterAd quitAfterAd;

    static void Describe(engine::serial::Schema<PlayerModel>& s);

    /// Reads a model from `text`; none, with `error` naming the file, the member and what it
    /// takes, when it does not read or a figure is out of range. A member no model declares is
    /// an error: in a file written by hand it is a typo.
    static std::optional<PlayerModel> Read(std::string_view text, const std::string& fileName,
                                           std::string& error);
    static std::optional<PlayerModel> Load(const std::filesystem::path& file, std::string& error);

    /// Empty when every figure is in range, else the first problem.
    std::string Problem() const;
};

}  // namespace app::simulate
