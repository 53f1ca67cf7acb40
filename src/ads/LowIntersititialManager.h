#pragma once

#include "gameplay/GenericSingletonClass.h"

namespace ads {

/// An app-lifetime singleton shell with no members.
class LowIntersititialManager : public gameplay::GenericSingletonClass<LowIntersititialManager> {};

}  // namespace ads
