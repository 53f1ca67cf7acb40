/*
 * Builds the label from the prefix and the played level number on enable; a counter change while
 * it stays enabled does not alter the text.
 */
#include "gameplay/LevelNumberText.h"

#include "builtins/Ui.h"
#include "engine/Describe.h"
#include "gameplay/LevelManager.h"

namespace gameplay {

void LevelNumberText::Describe(engine::TypeRegistry::Builder<LevelNumberText>& t) {
    t.Field("text", &LevelNumberText::text).Field("prefix", &LevelNumberText::prefix);
}

void LevelNumberText::OnEnable() {
    if (text) {
        text->text = prefix + std::to_string(LevelManager::PlayedLevelNum());
    }
}

}  // namespace gameplay
