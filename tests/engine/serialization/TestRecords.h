#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/serialization/Schema.h"

// Records used only by the serialization tests. Every default is non-zero (and every array
// non-empty) so that a reading that resets a field instead of keeping it shows.
namespace serial_test {

using engine::serial::Schema;

enum class Shade : int { Red = 0, Green = 1, Blue = 2 };

struct Limits {
    int memory = 2048;
    bool lowEnd = true;

    static void Describe(Schema<Limits>& s) {
        s.Field("memory", &Limits::memory);
        s.Field("lowEnd", &Limits::lowEnd);
    }
};

// One field of every supported kind, in an order unlike the alphabetical one.
struct Sample {
    bool enabled = true;
    int count = 7;
    std::int64_t big = 5000000000;
    float ratio = 0.8f;
    double precise = 2.5;
    std::string label = "start";
    Shade shade = Shade::Green;
    std::vector<int> numbers{1, 2};
    std::vector<std::string> names{"a"};
    std::list<std::string> models{"Vivo 2007"};
    Limits limits;
    std::shared_ptr<Limits> shared;  // none until a reading fills it
    std::vector<Limits> entries = std::vector<Limits>(1);
    std::optional<int> maybe;

    static void Describe(Schema<Sample>& s) {
        s.Field("enabled", &Sample::enabled);
        s.Field("count", &Sample::count);
        s.Field("big", &Sample::big);
        s.Field("ratio", &Sample::ratio);
        s.Field("precise", &Sample::precise);
        s.Field("label", &Sample::label);
        s.Field("shade", &Sample::shade);
        s.Field("numbers", &Sample::numbers);
        s.Field("names", &Sample::names);
        s.Field("models", &Sample::models);
        s.Field("limits", &Sample::limits);
        s.Field("shared", &Sample::shared);
        s.Field("entries", &Sample::entries);
        s.Field("maybe", &Sample::maybe);
    }
};

// Device entries that share their limits after a conversion.
struct Holder {
    int id = 0;
    std::shared_ptr<Limits> limits;

    static void Describe(Schema<Holder>& s) {
        s.Field("id", &Holder::id);
        s.Field("limits", &Holder::limits);
    }
};

struct Holders {
    std::vector<Holder> holders;

    static void Describe(Schema<Holders>& s) { s.Field("holders", &Holders::holders); }
};

// A record that contains itself, to drive the nesting limit.
struct Node {
    std::vector<Node> children;

    static void Describe(Schema<Node>& s) { s.Field("children", &Node::children); }
};

}  // namespace serial_test
