// The pistol's fire button, an operation of the interaction controller. The shots are
// counted on the controller, so dropping the pistol and picking it up again gives none back.
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "game/interaction/DetectObjectThroughRayCast.h"
#include "game/interaction/ProbeUi.h"

using namespace probe_ui;

namespace {

// The flash object shows its light and sprays its burst. Every shot starts the burst's
// cycle again (a cycle cut short by the last hide would otherwise still count as playing
// and swallow the next burst).
void Flash(engine::GameObject* flash) {
    if (!flash) return;
    flash->SetActive(true);
    if (auto* sparks = flash->GetComponent<engine::ParticleSystem>()) {
        sparks->Stop();
        sparks->Play();
    }
}

}  // namespace

void DetectObjectThroughRayCast::FireBulletFunction() {
    if (Bullets <= 0) {
        Play(PistoEmptySound);
        return;
    }
    Play(FireSound);
    Flash(MuzzleFlash.Get());
    // Only with an enemy in the probe's memory: the bullet homes in on it.
    if (RayCastHitEnemyCheck && Bullet) {
        if (engine::GameObject* muzzle = BulletSpawnPoint.Get()) {
            const engine::Transform& at = muzzle->GetTransform();
            GetWorld().Instantiate(Bullet, at.Position(), at.Rotation());
        }
    }
    --Bullets;
    StartCoroutine(MuzzleFlashTimeDelay());
}

engine::Routine DetectObjectThroughRayCast::MuzzleFlashTimeDelay() {
    co_await engine::WaitForSeconds(MuzzleFlashSeconds);
    Show(MuzzleFlash, false);
}
