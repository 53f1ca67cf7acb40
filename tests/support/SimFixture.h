#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/sim/JsonLinesFile.h"
#include "backends/sim/SimRecord.h"
#include "backends/sim/SimSettings.h"
#include "backends/sim/SimTimers.h"
#include "support/EngineFixture.h"
#include "support/TempFolder.h"

namespace testing_support {

/// The simulators' surroundings: an engine on the virtual clock, their timers and a record
/// file in a fresh folder.
class SimFixture : public EngineFixture {
  protected:
    /// The records in the file, each without its frame; a test that cares about frames reads
    /// Records().
    std::vector<nlohmann::ordered_json> RecordsWithoutFrames() const {
        std::vector<nlohmann::ordered_json> records = Records();
        for (auto& record : records) {
            record.erase("frame");
        }
        return records;
    }
    std::vector<nlohmann::ordered_json> Records() const {
        std::vector<nlohmann::ordered_json> records;
        std::ifstream in(file.path());
        for (std::string line; std::getline(in, line);) {
            records.push_back(nlohmann::ordered_json::parse(line));
        }
        return records;
    }

    test::TempFolder folder;
    platform::sim::SimSettings settings;
    platform::sim::SimTimers timers{engine()};
    platform::sim::JsonLinesFile file{folder / platform::sim::SimRecord::kFileName};
};

}  // namespace testing_support
