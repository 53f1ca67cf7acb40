// The remote-configuration file of the simulated backend through its reader.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "backends/sim/RemoteConfigFile.h"
#include "engine/serialization/JsonError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const platform::sim::RemoteConfigFile file =
            platform::sim::RemoteConfigFile::Read(text, "remote-config.json");
        // The settings that leave the reader are fit to schedule on the run's clock.
        const platform::sim::RemoteConfigSettings& s = file.settings;
        if (!std::isfinite(s.latencySeconds) || s.latencySeconds < 0.0 ||
            !std::isfinite(s.activationSeconds) || s.activationSeconds < 0.0 ||
            !std::isfinite(s.throttleSeconds) || s.throttleSeconds < 0.0) {
            __builtin_trap();
        }
        for (const auto& [key, value] : file.values) {
            if (key == platform::sim::RemoteConfigFile::kSettingsMember) {
                __builtin_trap();
            }
            // The readings of a value either give an answer or raise RemoteValueError.
            try {
                (void)value.DoubleValue();
            } catch (const platform::RemoteValueError&) {
            }
            try {
                (void)value.BooleanValue();
            } catch (const platform::RemoteValueError&) {
            }
        }
    } catch (const engine::serial::JsonError&) {
    }
    return 0;
}
