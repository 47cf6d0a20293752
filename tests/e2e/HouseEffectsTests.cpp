// The house's particle effects in a headless run of the gameplay scene, read from its dump:
// every tap's water (and its splash) waits to be turned on, the garden's and the cellar's
// motes play, and the same seed gives the same counts.
#include "support/TempDir.h"

#include "RunSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using engine::Json;

namespace {

struct Effect {
    std::string path;  // names from the scene's root, for messages
    Json fields;
};

// Every ParticleSystem of the dump, by the name of its object.
std::vector<Effect> EffectsNamed(const Json& objects, const std::string& name) {
    std::vector<Effect> out;
    std::function<void(const Json&, const std::string&)> walk = [&](const Json& list, const std::string& at) {
        for (const Json& o : list) {
            const std::string path = at + "/" + o.value("name", "");
            if (o.value("name", "") == name && o.contains("components"))
                for (const Json& c : o["components"])
                    if (c.value("type", "") == "ParticleSystem") out.push_back({path, c["fields"]});
            if (o.contains("children")) walk(o["children"], path);
        }
    };
    walk(objects, "");
    return out;
}

Json RunHouse(const testing_support::TempDir& dir, const std::string& seed) {
    const std::string dump = dir.File("dump-" + seed + ".json");
    EXPECT_EQ(e2e::RunInProcess({"--headless", "--scene", "GamePlay", "--seconds", "3", "--dt", "0.0166666667",
                                 "--seed", seed, "--data-dir", dir.Path(), "--dump-scene", dump}),
              0);
    return e2e::ReadJson(dump);
}

TEST(HouseEffects, TapsWaitToBeTurnedOnAndTheMotesPlayTheSameForTheSameSeed) {
    testing_support::TempDir dir;
    const Json first = RunHouse(dir, "5");
    const Json again = RunHouse(dir, "5");

    // Two taps each at the kitchen sink, the wash basin and the bathtub.
    for (const char* still : {"Water", "Splash"}) {
        const std::vector<Effect> effects = EffectsNamed(first["objects"], still);
        EXPECT_EQ(effects.size(), 6u) << still;
        for (const Effect& e : effects) {
            EXPECT_EQ(e.fields["isPlaying"], false) << e.path;
            EXPECT_EQ(e.fields["particleCount"], 0) << e.path;
            EXPECT_NE(e.path.find("/Spout"), std::string::npos) << e.path << " hangs under a spout";
        }
    }
    for (const char* motes : {"GardenMotes", "CellarMotes"}) {
        const std::vector<Effect> effects = EffectsNamed(first["objects"], motes);
        ASSERT_EQ(effects.size(), 1u) << motes;
        const Json& f = effects[0].fields;
        EXPECT_EQ(f["isPlaying"], true) << motes;
        EXPECT_GT(f["particleCount"].get<int>(), 10) << motes;
        EXPECT_LE(f["particleCount"].get<int>(), f["maxParticles"].get<int>()) << motes;
        EXPECT_EQ(f["particleCount"], EffectsNamed(again["objects"], motes)[0].fields["particleCount"]) << motes;
    }
}

}  // namespace
