#include "game/frontend/GameTutorial.h"

#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "game/core/GameManager.h"

namespace {
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.Get()) o->SetActive(active);
}
}  // namespace

void GameTutorial::Start() {
    if (Instruction.empty()) {
        engine::Log::Error("No tutorial messages have been assigned in the inspector !");
        return;
    }
    SetActive(MsgPanel, true);
    SetActive(Instruction[0], true);
    nextMsg = true;
    x = 1;  // from 0, also when the scene was written from a running game
}

void GameTutorial::ShowInstruction(int count) {
    // Stale or repeated acknowledgements do nothing; neither does one for a message that
    // is not in the list (the state may come from the scene file).
    if (!nextMsg || count != x || count < 1 || count > static_cast<int>(Instruction.size())) return;
    x = count + 1;
    Time().SetTimeScale(1);
    SetActive(MsgPanel, false);
    SetActive(Instruction[static_cast<std::size_t>(count - 1)], false);
    nextMsg = false;
    StartCoroutine(ShowNextMsg(count));
}

engine::Routine GameTutorial::ShowNextMsg(int shown) {
    co_await engine::WaitForSeconds(3.0f);
    if (shown != static_cast<int>(Instruction.size())) {
        SetActive(MsgPanel, true);
        SetActive(Instruction[static_cast<std::size_t>(shown)], true);
        nextMsg = true;
    } else {
        GameManager::Instance().TaskComplete();
    }
}

void GameTutorial::CloseMessages() {
    StopAllCoroutines();
    nextMsg = false;
    SetActive(MsgPanel, false);
    for (const engine::Ref<engine::GameObject>& message : Instruction) SetActive(message, false);
}

void GameTutorial::Reflect(engine::TypeBuilder<GameTutorial>& t) {
    t.Field("Instruction", &GameTutorial::Instruction)
        .Field("MsgPanel", &GameTutorial::MsgPanel)
        .Field("nextMsg", &GameTutorial::nextMsg)
        .Field("x", &GameTutorial::x);
    t.Finds(engine::Lookup::Tag("GameController"));  // the session reports its task to the controller
    t.Operation("ShowInstruction", &GameTutorial::ShowInstruction).Operation("CloseMessages", &GameTutorial::CloseMessages);
}
