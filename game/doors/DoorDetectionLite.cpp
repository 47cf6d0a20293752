/*
 * Looks for a door in front of the main camera each frame and lets the player work it with a key.
 * A ray hit on an object tagged "Door" within Reach puts up the text prompt and, on the key,
 * starts that door's Move; any other result takes the prompt away. TextActive remembers whether
 * the prompt is up, so it is created and destroyed once per visit.
 */
#include "game/doors/DoorDetectionLite.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "game/doors/DoorRotationLite.h"

#include <cctype>

using namespace engine;

namespace {
// The key named by a one-letter text ("e") or a key name ("Space").
std::optional<Key> KeyNamed(const std::string& name) {
    // A single letter is raised to upper case first, so "e" is looked up as "E"; longer names are
    // looked up exactly as written.
    if (name.size() == 1) return KeyFromName(std::string(1, static_cast<char>(std::toupper(name[0]))));
    return KeyFromName(name);
}
}  // namespace

void DoorDetectionLite::Start() {
    GetGameObject().SetName("Player");
    GetGameObject().SetTag("Player");
    if (!CrosshairPrefab) {
        Log::Info("<color=yellow><b>No CrosshairPrefab was found.</b></color>");
    } else {
        GameObject* copy = GetWorld().Instantiate(CrosshairPrefab);
        CrosshairPrefabInstance = copy;
        if (copy) copy->GetTransform().SetParent(&GetTransform(), true);
    }
    if (!TextPrefab) Log::Info("<color=yellow><b>No TextPrefab was found.</b></color>");
}

void DoorDetectionLite::Update() {
    Camera* cam = Camera::Main(GetWorld());
    RaycastHit hit;
    // Without a main camera nothing counts as found, so the prompt is cleared just as when the
    // player looks away.
    const bool found = cam && Physics::Raycast(*this, cam->GetTransform().Position(), cam->GetTransform().Forward(),
                                               hit, Reach);
    // The test of found must come first, because hit is not filled in when the ray was not cast.
    if (found && hit.gameObject->CompareTag("Door")) {
        InReach = true;
        // Looking straight from one door to another keeps the same prompt, as TextActive is still
        // true.
        if (!TextActive && TextPrefab) {
            GameObject* copy = GetWorld().Instantiate(TextPrefab);
            TextPrefabInstance = copy;
            if (copy) copy->GetTransform().SetParent(&GetTransform(), true);
            TextActive = true;
        }
        const std::optional<Key> key = KeyNamed(Character);
        DoorRotationLite* door = hit.gameObject->GetComponent<DoorRotationLite>();
        // This runs every frame, so RotationPending keeps a new Move from starting while the door
        // reports one pending. An unknown key name or a door without DoorRotationLite still shows
        // the prompt but starts nothing.
        if (key && Input::Of(GetWorld()).GetKey(*key) && door && !door->RotationPending)
            StartCoroutine(door->Move());
    } else {
        InReach = false;
        if (TextActive) {
            if (TextPrefabInstance) GetWorld().Destroy(TextPrefabInstance.Get());
            TextActive = false;
        }
    }
    // The debug ray is drawn in an editor only; a desktop build has none.
}
