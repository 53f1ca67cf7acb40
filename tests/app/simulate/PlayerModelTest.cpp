/*
 * Checks the parts from which simulated players are built: the seeded random source, the spreads
 * drawn from it, the chance of quitting after an ad, and the reading of a model file. A seed made
 * from run, player and session starts a ModelRandom, and a Spread turns its numbers into draws.
 * The model tests check that a text overrides only what it names and that a bad one gives an error
 * instead of a model.
 */
#include "app/simulate/PlayerModel.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace app::simulate {
namespace {

TEST(ModelRandomTest, APlayersNumbersDependOnlyOnTheRunSeedThePlayerAndTheSession) {
    const auto first = [](std::uint64_t seed) {
        ModelRandom r(seed);
        return std::vector<double>{r.Uniform(), r.Uniform(), r.Uniform()};
    };
    const std::uint64_t a = ModelRandom::SeedFor(7, 3, 0);
    EXPECT_EQ(first(a), first(ModelRandom::SeedFor(7, 3, 0)));
    // The first three change one input each. The last swaps player and session, so a seed that
    // merely added its inputs (7 + 3 + 0 = 7 + 0 + 3) would fail here.
    for (std::uint64_t other : {ModelRandom::SeedFor(8, 3, 0), ModelRandom::SeedFor(7, 4, 0),
                                ModelRandom::SeedFor(7, 3, 1), ModelRandom::SeedFor(7, 0, 3)}) {
        EXPECT_NE(first(a), first(other));
    }
    ModelRandom r(a);
    for (int i = 0; i < 10000; ++i) {
        // The range is half open: 0 may occur, 1 may not.
        const double u = r.Uniform();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

TEST(SpreadTest, DrawsKeepTheirShapeAndTheirBounds) {
    struct Case {
        Spread spread;
        double lo, hi;
        /// The median of many draws, and how far from it a sample may be.
        double median, tolerance;
    };
    // The uniform median is (5 + 60) / 2 = 32.5. An exponential spread has its median at mean * ln
    // 2, here about 166.4, well below the mean of 240.
    const Case cases[] = {
        {Spread::Fixed(8), 8, 8, 8, 0},
        {Spread::Uniform(5, 60), 5, 60, 32.5, 1.5},
        {Spread::Exponential(240), 0, 1e9, 240 * 0.693147, 8},
        {Spread::LogNormal(8, 0.6, 1, 60), 1, 60, 8, 0.3},
    };
    for (const Case& c : cases) {
        ModelRandom r(42);
        std::vector<double> draws;
        for (int i = 0; i < 20000; ++i) {
            draws.push_back(c.spread.Draw(r));
        }
        // lo and hi point into draws, so they are compared before nth_element moves the values
        // around.
        const auto [lo, hi] = std::minmax_element(draws.begin(), draws.end());
        EXPECT_GE(*lo, c.lo) << c.spread.shape;
        EXPECT_LE(*hi, c.hi) << c.spread.shape;
        std::nth_element(draws.begin(), draws.begin() + 10000, draws.end());
        EXPECT_NEAR(draws[10000], c.median, c.tolerance) << c.spread.shape;
    }
}

TEST(QuitAfterAdTest, TheChanceRisesWithAdsPerMinuteUpToItsCap) {
    QuitAfterAd q;
    q.base = 0.02;
    q.perAdPerMinute = 0.1;
    q.max = 0.5;
    // The chance is base plus 0.1 for each ad per minute: 0.02 + 0.1 * 1 = 0.12, while a rate of
    // 100 would give 10.02 and is cut to 0.5. A negative or NaN rate counts as no ads and gives
    // the base.
    EXPECT_DOUBLE_EQ(q.Chance(0), 0.02);
    EXPECT_DOUBLE_EQ(q.Chance(1), 0.12);
    EXPECT_DOUBLE_EQ(q.Chance(100), 0.5);
    EXPECT_DOUBLE_EQ(q.Chance(-3), 0.02);
    EXPECT_DOUBLE_EQ(q.Chance(std::numeric_limits<double>::quiet_NaN()), 0.02);
}

TEST(PlayerModelTest, AFileSetsWhatItNamesAndKeepsTheRest) {
    std::string error;
    const auto model = PlayerModel::Read(
        R"({"levelsPerSession": {"shape": "fixed", "value": 12},
            "quitAfterAd": {"base": 0.1}})",
        "model.json", error);
    ASSERT_TRUE(model) << error;
    ModelRandom r(1);
    EXPECT_EQ(model->levelsPerSession.Draw(r), 12);
    EXPECT_DOUBLE_EQ(model->quitAfterAd.base, 0.1);
    // Fields the text leaves out are compared with a default-constructed object, so the test holds
    // when a default is changed.
    EXPECT_DOUBLE_EQ(model->quitAfterAd.max, QuitAfterAd{}.max);
    EXPECT_EQ(model->sessionsPerPlayer.shape, PlayerModel{}.sessionsPerPlayer.shape);
}

TEST(PlayerModelTest, AModelThatCannotBeUsedIsRefusedWithWhatIsWrong) {
    struct Case {
        const char* text;
        const char* says;
    };
    // A misspelt key is an error, so a typo cannot silently leave a default in force. Where no
    // field is to blame, as with an array or cut-off JSON, the message names the file instead.
    const Case cases[] = {
        {R"({"levelsPerSesion": {"shape": "fixed", "value": 3}})", "levelsPerSesion"},
        {R"({"levelsPerSession": {"shape": "gaussian"}})", "levelsPerSession.shape"},
        {R"({"backgroundSeconds": {"shape": "uniform", "min": 5}})", "needs a max"},
        {R"({"backgroundChancePerLevel": 1.5})", "backgroundChancePerLevel"},
        {R"({"backgroundSeconds": {"shape": "exponential", "mean": 0}})", "mean"},
        {R"({"levelsPerSession": {"shape": "uniform", "min": 9, "max": 3}})", "min <= max"},
        {R"({"quitAfterAd": {"perAdPerMinute": -1}})", "perAdPerMinute"},
        {R"([1, 2])", "model.json"},
        {R"({"levelsPerSession": )", "model.json"},
        {"", "empty"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(PlayerModel::Read(c.text, "model.json", error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(PlayerModelTest, TheShippedModelReads) {
    std::string error;
    const auto model = PlayerModel::Load(
        std::filesystem::path(WEBGRAB_SOURCE_DIR) / "sandbox" / PlayerModel::kShippedFileName,
        error);
    EXPECT_TRUE(model) << error;
}

}  // namespace
}  // namespace app::simulate
