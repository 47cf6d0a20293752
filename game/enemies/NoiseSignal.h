#pragma once
// The noise that calls the enemies: a pending flag (EnemyScript::ObjectHitonGroundCheck)
// and the object that made the last noise (on the scene's first PlayerHealthScript).
// Everything runs on the main thread between frames.
namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace noise {

// Raises the flag and makes `source` the noise's source. Without a player health component
// in the world the flag is raised all the same and the source is not kept anywhere.
void Raise(engine::World& world, engine::GameObject& source);

// Lowers the flag (an enemy reached the source, froze, or started).
void Lower();

bool Pending();

// The source of the pending noise, or nullptr when none is pending. A source that no
// longer exists lowers the flag: nothing is left for an enemy to run to.
engine::GameObject* Source(engine::World& world);

}  // namespace noise
