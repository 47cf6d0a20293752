#pragma once
// Tutorial messages in the gameplay scene: one after another, each until the player
// acknowledges it, with 3 s of game time between them. The last acknowledgement, once its
// 3 s have passed, completes one objective of the level.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

#include <vector>

class GameTutorial : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> Instruction;  // message panels in showing order
    engine::Ref<engine::GameObject> MsgPanel;                    // the frame behind every message

    void Start() override;
    // Acknowledgement of message number `count` (1-based), bound to each message's button.
    void ShowInstruction(int count);
    engine::Routine ShowNextMsg(int x);
    // Takes the messages off the screen for good (an outcome dialog opens over them): the
    // one showing, its frame, and the next one still to come.
    void CloseMessages();

    static void Reflect(engine::TypeBuilder<GameTutorial>& t);

private:
    bool nextMsg = false;  // a message is on screen and may be acknowledged
    int x = 0;             // number of the message the next acknowledgement must name
};
