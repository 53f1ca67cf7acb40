#include "analytics/FbRemoteValues.h"

namespace analytics {

void FbRemoteValues::ResetStatics() {
    state_ = State{};
}

}  // namespace analytics
