// Remote values through the dispatch of the analytics manager: a list of configured entries of
// every type (an unknown one included) with and without listeners, and a list of remote keys and
// values, fetched with success, failure or pending. Every value is also read through each
// conversion of platform::RemoteValue. The dispatch must never let an exception out, never log
// an error (no listener here throws), and must leave each entry as a plain model of the rules
// says: for every key in order, every entry whose name contains it takes the value of its type;
// a number is truncated toward zero and clamped to 32 bits; a value that is no number or no
// boolean for such an entry is skipped.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analytics/FbRemoteValues.h"
#include "analytics/QZAnalysisManager.h"
#include "app/ComponentTypes.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "fuzz/FuzzFolder.h"
#include "support/FakeRemoteConfigService.h"

namespace {

using analytics::FbRemoteValues;
using analytics::FirebaseRemoteData;
using analytics::QZAnalysisManager;
using DataType = FirebaseRemoteData::DataType;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

/// Counts the listener calls and the error lines of the log.
class Counter : public engine::Component {
  public:
    void OnFetched(FirebaseRemoteData&) { ++calls; }
    void OnLog(const std::string&, const std::string&, engine::LogType type) {
        errors += type == engine::LogType::Error ? 1 : 0;
    }
    int calls = 0;
    int errors = 0;
};

/// One engine for the run, on a virtual clock, with the fake service and the manager started.
struct World {
    engine::VirtualClock clock;
    std::unique_ptr<engine::Engine> engine;
    fakes::FakeRemoteConfigService service;
    QZAnalysisManager* manager = nullptr;
    FbRemoteValues* values = nullptr;
    Counter* counter = nullptr;

    World() {
        engine::EngineConfig config;
        config.clock = &clock;
        engine = std::make_unique<engine::Engine>(config);
        app::RegisterComponentTypes(engine->types());
        engine->services().Set<platform::RemoteConfigService>(&service);
        engine::GameObject& o = engine->CreateObject("Persistent");
        counter = &o.AddComponent<Counter>();
        values = &o.AddComponent<FbRemoteValues>();
        manager = &o.AddComponent<QZAnalysisManager>();
        clock.Advance(1.0 / 60.0);
        engine->Tick();
        engine::Log::MessageReceived().Subscribe(
            engine::Log::Listener::Bind<&Counter::OnLog>(counter, counter->Life()));
    }

    static World& Get() {
        static World world;
        return world;
    }
};

/// What the rules say `entry` holds after `value` was dispatched to it; false when skipped.
bool Model(FirebaseRemoteData& entry, const platform::RemoteValue& value) {
    switch (entry.type) {
        case DataType::NUMBER: {
            double d = 0.0;
            try {
                d = value.DoubleValue();
            } catch (const platform::RemoteValueError&) {
                return false;
            }
            const double t = std::trunc(d);
            entry.DefaultValue_Number = t > 2147483647.0    ? 2147483647
                                        : t < -2147483648.0 ? -2147483647 - 1
                                                            : static_cast<std::int32_t>(t);
            return true;
        }
        case DataType::STRING:
            entry.DefaultValue_String = value.StringValue();
            return true;
        case DataType::BOOLEAN:
            try {
                entry.DefaultValue_Boolean = value.BooleanValue();
            } catch (const platform::RemoteValueError&) {
                return false;
            }
            return true;
        case DataType::JSON:
            entry.DefaultValue_Json = value.StringValue();
            return true;
    }
    return true;
}

/// Every conversion of one value: each either answers or raises RemoteValueError.
void Convert(const platform::RemoteValue& value) {
    try {
        const double d = value.DoubleValue();
        if (!std::isfinite(d)) {
            Fail("DoubleValue answered a number that is not finite for \"" + value.StringValue() +
                 "\"");
        }
    } catch (const platform::RemoteValueError&) {
    }
    try {
        (void)value.BooleanValue();
    } catch (const platform::RemoteValueError&) {
    }
}

bool SameValues(const FirebaseRemoteData& a, const FirebaseRemoteData& b) {
    return a.DefaultValue_Number == b.DefaultValue_Number &&
           a.DefaultValue_String == b.DefaultValue_String &&
           a.DefaultValue_Boolean == b.DefaultValue_Boolean &&
           a.DefaultValue_Json == b.DefaultValue_Json;
}

constexpr const char* kHandlers[] = {"InterstitialLevelGap", "BannerAdEnabled", "OpenAdEnabled",
                                     "InterGap10Onward"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& world = World::Get();
    FuzzedDataProvider input(data, size);
    FbRemoteValues::ResetStatics();

    // The configured entries, with their listeners.
    std::vector<std::shared_ptr<FirebaseRemoteData>> entries;
    std::vector<int> listeners;
    const int entryCount = input.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < entryCount; ++i) {
        auto e = std::make_shared<FirebaseRemoteData>();
        e->name = input.ConsumeRandomLengthString(24);
        e->type = static_cast<DataType>(input.ConsumeIntegralInRange(-1, 4));
        e->DefaultValue_Number = input.ConsumeIntegral<std::int32_t>();
        e->DefaultValue_String = input.ConsumeRandomLengthString(8);
        e->DefaultValue_Boolean = input.ConsumeBool();
        e->DefaultValue_Json = input.ConsumeRandomLengthString(8);
        const int listener = input.ConsumeIntegralInRange(0, 6);
        if (listener > 0) {
            e->onFetched.emplace();
        }
        if (listener == 2) {
            e->onFetched->AddListener(analytics::RemoteEvent::Listener::Bind<&Counter::OnFetched>(
                world.counter, world.counter->Life()));
        } else if (listener > 2) {
            const auto handler = world.engine->types().MakeListener<FirebaseRemoteData&>(
                *world.values, kHandlers[listener - 3]);
            if (!handler) {
                Fail("FbRemoteValues does not offer its handler " +
                     std::string(kHandlers[listener - 3]));
            }
            e->onFetched->AddListener(*handler);
        }
        listeners.push_back(listener);
        entries.push_back(std::move(e));
    }

    // The remote values, in the service's order.
    std::vector<std::pair<std::string, std::string>> values;
    const int pairCount = input.ConsumeIntegralInRange(0, 16);
    for (int i = 0; i < pairCount; ++i) {
        std::string key = input.ConsumeRandomLengthString(16);
        // Keys that are parts of entry names are the interesting ones.
        if (!entries.empty() && input.ConsumeBool()) {
            const std::string& name =
                entries[input.ConsumeIntegralInRange<std::size_t>(0, entries.size() - 1)]->name;
            const std::size_t from = input.ConsumeIntegralInRange<std::size_t>(0, name.size());
            key = name.substr(from, input.ConsumeIntegralInRange<std::size_t>(0, name.size()));
        }
        values.emplace_back(std::move(key), input.ConsumeRandomLengthString(64));
    }
    const int status = input.ConsumeIntegralInRange(0, 3);

    for (const auto& [key, text] : values) {
        Convert(platform::RemoteValue(text));
    }

    // The model, on copies.
    std::vector<FirebaseRemoteData> expected;
    int expectedCalls = 0;
    for (const auto& e : entries) {
        FirebaseRemoteData copy;
        copy.name = e->name;
        copy.type = e->type;
        copy.DefaultValue_Number = e->DefaultValue_Number;
        copy.DefaultValue_String = e->DefaultValue_String;
        copy.DefaultValue_Boolean = e->DefaultValue_Boolean;
        copy.DefaultValue_Json = e->DefaultValue_Json;
        expected.push_back(std::move(copy));
    }
    const bool success = status <= 1;
    if (success) {
        for (const auto& [key, text] : values) {
            const platform::RemoteValue value(text);
            for (std::size_t i = 0; i < expected.size(); ++i) {
                if (expected[i].name.find(key) != std::string::npos && Model(expected[i], value) &&
                    listeners[i] == 2) {
                    ++expectedCalls;
                }
            }
        }
    }

    // The fetch.
    world.manager->remote_Data = entries;
    world.service.calls.Clear();
    world.service.SetValues(values);
    platform::FetchInfo info;
    info.lastFetchStatus = success       ? platform::LastFetchStatus::Success
                           : status == 2 ? platform::LastFetchStatus::Failure
                                         : platform::LastFetchStatus::Pending;
    world.service.SetInfo(info);
    world.counter->calls = 0;
    world.counter->errors = 0;
    try {
        world.manager->FetchFireBase();
        world.service.CompleteFetch();
        while (world.service.PendingActivations() > 0) {
            world.service.CompleteActivation();
        }
    } catch (...) {
        Fail("an exception escaped the fetch");
    }

    if (world.counter->errors != 0) {
        Fail("the dispatch logged an error");
    }
    if (world.counter->calls != expectedCalls) {
        Fail("listener calls: " + std::to_string(world.counter->calls) + ", the model says " +
             std::to_string(expectedCalls));
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!SameValues(*entries[i], expected[i])) {
            Fail("entry '" + entries[i]->name + "' differs from the model");
        }
    }
    return 0;
}
