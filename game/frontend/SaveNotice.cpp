/*
 * Polls for a save failure every frame and shows a banner for the first one, hiding it by real
 * time.
 */
#include "game/frontend/SaveNotice.h"

#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "game/core/SaveLoad.h"

void SaveNotice::Update() {
    const double now = Time().realTime;
    // Checked before the return below, which is taken on every frame once the notice has been
    // shown.
    if (hideAt_ >= 0 && now >= hideAt_) {
        hideAt_ = -1;
        if (engine::GameObject* notice = Notice.Get()) notice->SetActive(false);
    }
    if (ShownThisRun || SaveLoad::LastFailure().empty()) return;
    // Set before the banner is looked up, so a missing one is logged once, not every frame.
    ShownThisRun = true;
    engine::GameObject* notice = Notice.Get();
    if (!notice) {
        engine::Log::Error("SaveNotice: Notice is not assigned in the inspector !");
        return;
    }
    if (engine::Text* text = NoticeText.Get())
        text->text = "Your progress cannot be saved.\n" + SaveLoad::LastFailure();
    notice->SetActive(true);
    // A ShowSeconds of zero or less falls back to 8.
    hideAt_ = now + (ShowSeconds > 0 ? ShowSeconds : 8);
    engine::Log::Warning("Told the player that progress cannot be saved: {}", SaveLoad::LastFailure());
}
