#include "adpolicy/AdConstants.h"
#include "engine/Engine.h"
#include "platform/GarbageCollector.h"

namespace adpolicy {

void AdConstants::EnableGC() {
    platform::GarbageCollector& collector =
        engine::Engine::Current().services().Require<platform::GarbageCollector>();
    collector.SetMode(platform::GarbageCollectorMode::Enabled);
    collector.CollectAll();
}

}  // namespace adpolicy
