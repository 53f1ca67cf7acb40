#pragma once

#include "gameplay/GenericSingletonClass.h"

namespace ads {

/// An app-lifetime singleton shell with no members.
class IdleMrecManager : public gameplay::GenericSingletonClass<IdleMrecManager> {};

}  // namespace ads
