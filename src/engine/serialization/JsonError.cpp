/*
 * Builds the exception that JSON reading throws, keeping file name and member path apart from the
 * message, and shortens outside text for messages.
 */
#include "engine/serialization/JsonError.h"

#include <utility>

#include "engine/OutsideText.h"

namespace engine::serial {

JsonError::JsonError(const std::string& message, std::string fileName, std::string memberPath)
    : std::runtime_error(message),
      fileName_(std::move(fileName)),
      memberPath_(std::move(memberPath)) {}

std::string Excerpt(std::string_view text, std::size_t limit) {
    return OutsideText::ForLog(text, limit);
}

}  // namespace engine::serial
