/*
 * Supplies the random numbers and the behaviour settings of simulated players. Load passes a
 * file's text to Read, which parses it over the default model and returns it only after Problem
 * has found nothing wrong. The spreads and the quit chance rely on those checks when they compute,
 * while every random figure comes from a ModelRandom that the caller passes in, so equal seeds and
 * an equal order of draws give equal results.
 */
#include "app/simulate/PlayerModel.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

#include "engine/serialization/JsonError.h"
#include "engine/serialization/JsonParse.h"
#include "engine/serialization/JsonRecord.h"
#include "engine/serialization/Schema.h"

namespace app::simulate {
namespace {

// The SplitMix64 step: it advances `state` by a fixed odd constant and returns a scrambled copy.
// The caller's state changes on each call, so successive calls give a new number.
std::uint64_t SplitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

bool Finite(double v) {
    return std::isfinite(v);
}

// Returns an empty string for a valid chance, both ends included. The finite test is needed
// because NaN would pass both comparisons.
std::string Fraction(double v, std::string_view where) {
    if (!Finite(v) || v < 0.0 || v > 1.0) {
        return std::string(where) + " must be a chance from 0 to 1";
    }
    return {};
}

}  // namespace

// Mixes between the two XORs so that player and session are not interchangeable: XORing both at
// once would give player 1, session 2 the same seed as player 2, session 1, as 1 ^ 2 equals 2 ^ 1.
std::uint64_t ModelRandom::SeedFor(std::uint64_t runSeed, std::uint64_t player,
                                   std::uint64_t session) {
    std::uint64_t state = runSeed;
    std::uint64_t mixed = SplitMix(state) ^ player;
    mixed = SplitMix(mixed) ^ session;
    return SplitMix(mixed);
}

double ModelRandom::Uniform() {
    // The top 53 bits: every double in [0, 1) that a 53-bit mantissa holds, equally likely.
    return static_cast<double>(SplitMix(state_) >> 11) * 0x1.0p-53;
}

Spread Spread::Fixed(double value) {
    Spread s;
    s.value = value;
    return s;
}

Spread Spread::Uniform(double min, double max) {
    Spread s;
    s.shape = "uniform";
    s.min = min;
    s.max = max;
    return s;
}

Spread Spread::Exponential(double mean) {
    Spread s;
    s.shape = "exponential";
    s.mean = mean;
    return s;
}

Spread Spread::LogNormal(double median, double sigma, double min, double max) {
    Spread s;
    s.shape = "lognormal";
    s.median = median;
    s.sigma = sigma;
    s.min = min;
    s.max = max;
    return s;
}

// A fixed shape takes no random number, uniform and exponential take one, and lognormal takes two.
// Changing a shape therefore shifts the later draws of the same generator.
double Spread::Draw(ModelRandom& random) const {
    double v = value;
    if (shape == "uniform") {
        // From 5 to 15, a draw of 0.25 gives 7.5. Without a max the range collapses to min.
        v = min + (max.value_or(min) - min) * random.Uniform();
    } else if (shape == "exponential") {
        // Inverts the exponential distribution: a mean of 10 and a draw of 0.5 give about 6.93.
        // The draw stays below 1, so the logarithm is finite.
        v = -mean * std::log1p(-random.Uniform());
    } else if (shape == "lognormal") {
        // Box-Muller from two uniforms; 1 - u keeps the logarithm's argument above 0.
        const double u1 = 1.0 - random.Uniform();
        const double u2 = random.Uniform();
        const double normal =
            std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
        // A normal of 0 gives the median itself; with median 10 and sigma 0.5, a normal of 1 gives
        // about 16.5.
        v = median * std::exp(sigma * normal);
    }
    // The bounds apply to each shape, fixed included: a value of 3 with a min of 5 yields 5. Draws
    // outside are moved to the bound, not drawn again, so they pile up there.
    v = std::max(v, min);
    if (max) {
        v = std::min(v, *max);
    }
    return v;
}

// Returns the first problem found, or an empty string. The finite test covers even figures the
// shape does not use, and it comes before the range tests because comparisons with NaN are false
// and would let it through.
std::string Spread::Problem(std::string_view where) const {
    const std::string at(where);
    if (shape != "fixed" && shape != "uniform" && shape != "exponential" && shape != "lognormal") {
        return at + ".shape must be fixed, uniform, exponential or lognormal, not '" + shape + "'";
    }
    if (!Finite(value) || !Finite(mean) || !Finite(median) || !Finite(sigma) || !Finite(min) ||
        (max && !Finite(*max))) {
        return at + " has a figure that is not a finite number";
    }
    if (min < 0.0 || (max && *max < min)) {
        return at + " needs 0 <= min <= max";
    }
    if (shape == "fixed" && value < 0.0) {
        return at + ".value must be 0 or more";
    }
    if (shape == "uniform" && !max) {
        return at + " is uniform and needs a max";
    }
    if (shape == "exponential" && mean <= 0.0) {
        return at + ".mean must be more than 0";
    }
    if (shape == "lognormal" && (median <= 0.0 || sigma < 0.0)) {
        return at + " needs a median above 0 and a sigma of 0 or more";
    }
    return {};
}

void Spread::Describe(engine::serial::Schema<Spread>& s) {
    s.Field("shape", &Spread::shape);
    s.Field("value", &Spread::value);
    s.Field("mean", &Spread::mean);
    s.Field("median", &Spread::median);
    s.Field("sigma", &Spread::sigma);
    s.Field("min", &Spread::min);
    s.Field("max", &Spread::max);
}

// Grows linearly with the ad rate up to a ceiling: base 0.02, 0.05 per ad per minute and a rate of
// 2 give 0.12, which a max of 0.1 cuts to 0.1. A negative or non-finite rate counts as 0. The
// clamp needs max to be at least 0, which PlayerModel::Problem checks.
double QuitAfterAd::Chance(double adsPerMinute) const {
    const double rate = Finite(adsPerMinute) ? std::max(adsPerMinute, 0.0) : 0.0;
    return std::clamp(base + perAdPerMinute * rate, 0.0, max);
}

void QuitAfterAd::Describe(engine::serial::Schema<QuitAfterAd>& s) {
    s.Field("base", &QuitAfterAd::base);
    s.Field("perAdPerMinute", &QuitAfterAd::perAdPerMinute);
    s.Field("max", &QuitAfterAd::max);
}

// These strings are the member names in the JSON file; Read and Problem repeat some of them as
// literals, so a rename must be made in all three.
void PlayerModel::Describe(engine::serial::Schema<PlayerModel>& s) {
    s.Field("sessionsPerPlayer", &PlayerModel::sessionsPerPlayer);
    s.Field("levelsPerSession", &PlayerModel::levelsPerSession);
    s.Field("backgroundChancePerLevel", &PlayerModel::backgroundChancePerLevel);
    s.Field("backgroundSeconds", &PlayerModel::backgroundSeconds);
    s.Field("quitAfterAd", &PlayerModel::quitAfterAd);
}

std::string PlayerModel::Problem() const {
    for (const auto& [spread, where] : {std::pair{&sessionsPerPlayer, "sessionsPerPlayer"},
                                        std::pair{&levelsPerSession, "levelsPerSession"},
                                        std::pair{&backgroundSeconds, "backgroundSeconds"}}) {
        if (std::string problem = spread->Problem(where); !problem.empty()) {
            return problem;
        }
    }
    for (const auto& [chance, where] :
         {std::pair{backgroundChancePerLevel, "backgroundChancePerLevel"},
          std::pair{quitAfterAd.base, "quitAfterAd.base"},
          std::pair{quitAfterAd.max, "quitAfterAd.max"}}) {
        if (std::string problem = Fraction(chance, where); !problem.empty()) {
            return problem;
        }
    }
    // Not a chance but a slope, so it may exceed 1; Chance caps the result.
    if (!Finite(quitAfterAd.perAdPerMinute) || quitAfterAd.perAdPerMinute < 0.0) {
        return "quitAfterAd.perAdPerMinute must be 0 or more";
    }
    return {};
}

std::optional<PlayerModel> PlayerModel::Read(std::string_view text, const std::string& fileName,
                                             std::string& error) {
    try {
        const std::optional<engine::serial::Json> document =
            engine::serial::ParseJson(text, fileName);
        if (!document) {
            error = "the player model " + fileName + " is empty: write a JSON object";
            return std::nullopt;
        }
        PlayerModel model;
        // A spread the file gives is the file's alone: a shape's figures never mix with those
        // of the default's shape.
        if (document->is_object()) {
            // Must run before ReadInto, which fills the model in place; clearing a spread
            // afterwards would discard what the file gave. Spreads the file leaves out keep the
            // model's defaults.
            for (const auto& [name, member] :
                 {std::pair{"sessionsPerPlayer", &PlayerModel::sessionsPerPlayer},
                  std::pair{"levelsPerSession", &PlayerModel::levelsPerSession},
                  std::pair{"backgroundSeconds", &PlayerModel::backgroundSeconds}}) {
                if (document->contains(name)) {
                    model.*member = Spread{};
                }
            }
        }
        engine::serial::ReadContext context;
        context.strict = true;
        context.fileName = fileName;
        engine::serial::ReadInto(*document, model, context);
        // Checks the finished model, so the defaults that remain are checked together with the
        // file's figures.
        if (std::string problem = model.Problem(); !problem.empty()) {
            error = "the player model " + fileName + ": " + problem;
            return std::nullopt;
        }
        return model;
    } catch (const engine::serial::JsonError& e) {
        // The parser was given the file name, so its message is passed on without the lead used
        // above.
        error = std::string(e.what());
        return std::nullopt;
    }
}

std::optional<PlayerModel> PlayerModel::Load(const std::filesystem::path& file,
                                             std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "the player model " + file.string() + " cannot be read";
        return std::nullopt;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Read(text, file.string(), error);
}

}  // namespace app::simulate
