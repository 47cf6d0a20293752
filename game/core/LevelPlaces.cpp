#include "game/core/LevelPlaces.h"

#include "game/core/GameController.h"

void LevelPlaces(const GameController& controller, engine::ScenePlaces& out) {
    // The controller's own object is tagged for the session to find, not a place.
    out.notPlaces.push_back(&controller.GetGameObject());
    for (const Player_Attributes& player : controller.Players) out.notPlaces.push_back(player.PlayerObject.Get());
    const std::vector<Level_Data>& levels = controller.Levels;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const Level_Data& level = levels[i];
        engine::SpawnPlaces spawn;
        spawn.spawn = level.PrimaryPlayer.SpawnPoint.Get();
        spawn.label = "level " + std::to_string(i + 1);
        for (const PlayerSpawn& secondary : level.SecondaryPlayers) spawn.markers.push_back(secondary.SpawnPoint.Get());
        for (const ItemSpawner& item : level.Items) {
            out.notPlaces.push_back(item.Item.Get());
            spawn.markers.push_back(item.SpawnPoint.Get());
        }
        for (const Objectives_Info& objective : level.Objectives) spawn.markers.push_back(objective.FinishPoint.Get());
        // The start-up destroys every other level, and its primary spawn point with it.
        for (std::size_t j = 0; j < levels.size(); ++j) {
            if (j == i) continue;
            spawn.absent.push_back(levels[j].LevelObject.Get());
            spawn.absent.push_back(levels[j].PrimaryPlayer.SpawnPoint.Get());
        }
        out.spawns.push_back(std::move(spawn));
    }
}
