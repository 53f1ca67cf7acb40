/*
 * Turns each ad decision into one flat JSON object and appends it to the record shared with the
 * simulators, for as long as this object is subscribed. Line is static and reads nothing but the
 * decision, so it works without a record.
 */
#include "app/AdDecisionRecord.h"

#include <nlohmann/json.hpp>

#include "backends/sim/JsonLinesFile.h"

namespace app {

AdDecisionRecord::AdDecisionRecord(platform::sim::JsonLinesFile& record)
    : record_(record),
      listener_(ads::AdController::AdDecisionDelegate::Bind<&AdDecisionRecord::OnDecision>(this)) {
    ads::AdController::SubscribeAdDecisionMethod(listener_);
}

AdDecisionRecord::~AdDecisionRecord() {
    ads::AdController::UnsubscribeAdDecisionMethod(listener_);
}

engine::serial::Json AdDecisionRecord::Line(const ads::AdDecision& d) {
    engine::serial::Json line = engine::serial::Json::object();
    line["frame"] = d.frame;
    line["service"] = "AdController";
    line["call"] = "Decision";
    line["gameSeconds"] = d.gameSeconds;
    line["realSeconds"] = d.realSeconds;
    line["level"] = d.level;
    // Enumerations go in as their text codes, so the record does not depend on the enumerators'
    // numeric values.
    line["format"] = platform::ToString(d.format);
    line["opportunity"] = ads::ToCode(d.opportunity);
    line["placement"] = d.placement;
    line["decision"] = ads::ToCode(d.verdict);
    line["code"] = ads::ToCode(d.reason);
    line["reason"] = d.reasonText;
    // Readers must test for these two keys before using them.
    if (d.reason == ads::AdReason::SwitchedOff) {
        line["rule"] = d.rule;
    }
    if (d.reason == ads::AdReason::Paced) {
        line["secondsLeft"] = d.secondsLeft;
    }
    return line;
}

void AdDecisionRecord::OnDecision(const ads::AdDecision& decision) {
    record_.Append(Line(decision));
}

}  // namespace app
