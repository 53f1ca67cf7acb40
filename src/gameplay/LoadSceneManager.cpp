/*
 * Start schedules LoadScene through the same name that Describe registers, so the two strings must
 * stay equal; sceneName is read only when the delay is over.
 */
#include "gameplay/LoadSceneManager.h"

#include "engine/Describe.h"
#include "engine/Engine.h"

namespace gameplay {

void LoadSceneManager::Describe(engine::TypeRegistry::Builder<LoadSceneManager>& t) {
    t.Field("delay", &LoadSceneManager::delay)
        .Field("sceneName", &LoadSceneManager::sceneName)
        .Method<&LoadSceneManager::LoadScene>("LoadScene");
}

void LoadSceneManager::Start() {
    Invoke("LoadScene", delay);
}

void LoadSceneManager::LoadScene() {
    engine().LoadScene(sceneName);
}

}  // namespace gameplay
