#pragma once
// Puts items at the house's "RandomPoints" each time the gameplay scene starts: when it
// starts, the spawn points become every object tagged "RandomPoints" (whatever the scene set),
// and one copy of each template of AllObjectsAppear goes to one of them drawn at random,
// never one point twice.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"

#include <vector>

class ObjectRandomAppearScript : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> RandomSpawnPoints;  // replaced at start
    std::vector<engine::Template> AllObjectsAppear;                  // the items, one copy each

    void Start() override;

    static void Reflect(engine::TypeBuilder<ObjectRandomAppearScript>& t) {
        t.Field("RandomSpawnPoints", &ObjectRandomAppearScript::RandomSpawnPoints)
            .Field("AllObjectsAppear", &ObjectRandomAppearScript::AllObjectsAppear)
            .Field("usedValues", &ObjectRandomAppearScript::usedValues);
        t.Finds(engine::Lookup::Tag("RandomPoints", engine::Lookup::Expect::AtLeastOne));
    }

private:
    std::vector<int> usedValues;  // indices of RandomSpawnPoints taken, in the order drawn
};
