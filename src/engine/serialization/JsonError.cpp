#include "engine/serialization/JsonError.h"

#include <utility>

namespace engine::serial {

JsonError::JsonError(const std::string& message, std::string fileName, std::string memberPath)
    : std::runtime_error(message),
      fileName_(std::move(fileName)),
      memberPath_(std::move(memberPath)) {}

}  // namespace engine::serial
