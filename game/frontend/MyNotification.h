#pragma once
// Schedules the six reminder notifications once per installation: the first start that
// finds the save record's Notified flag false cancels whatever is pending, schedules
// them and sets the flag.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

class MyNotification : public engine::Component {
public:
    void Start() override;

    static void Reflect(engine::TypeBuilder<MyNotification>&) {}
};
