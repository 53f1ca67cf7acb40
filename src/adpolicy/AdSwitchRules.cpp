#include "adpolicy/AdSwitchRules.h"

namespace adpolicy {

AdSwitchRules& AdSwitchRules::Current() {
    static AdSwitchRules rules;
    return rules;
}

void AdSwitchRules::Reset() {
    Current() = AdSwitchRules{};
}

}  // namespace adpolicy
