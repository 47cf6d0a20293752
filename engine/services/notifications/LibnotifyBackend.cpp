/*
 * Shows one notification per call: sets the library up if needed, resolves the icon to a file,
 * then builds, shows and releases the notification object. A failed setup is not remembered, so
 * the next Show tries again, and the destructor undoes only a setup that succeeded. Failures
 * return false, with a reason if the caller passed a string for it.
 */
#include "engine/services/notifications/LibnotifyBackend.h"

#include "engine/platform/Files.h"

#include <libnotify/notify.h>

namespace engine {

LibnotifyBackend::LibnotifyBackend(std::string appName, std::string iconFolder)
    : appName_(std::move(appName)), iconFolder_(std::move(iconFolder)) {}

LibnotifyBackend::~LibnotifyBackend() {
    if (initialised_) notify_uninit();
}

bool LibnotifyBackend::Show(const ScheduledNotification& n, std::string* error) {
    // Initialised on first use: a game that never shows a reminder never talks to the bus.
    if (!initialised_) {
        if (!notify_init(appName_.c_str())) {
            if (error) *error = "libnotify could not be initialised";
            return false;
        }
        initialised_ = true;
    }
    std::string icon;
    if (!n.notification.largeIcon.empty()) {
        const std::string path = Files::Join(iconFolder_, n.notification.largeIcon + ".png");
        if (Files::Exists(path)) icon = path;
    }
    NotifyNotification* shown = notify_notification_new(n.notification.title.c_str(), n.notification.text.c_str(),
                                                         icon.empty() ? nullptr : icon.c_str());
    if (!shown) {
        if (error) *error = "libnotify could not make the notification";
        return false;
    }
    notify_notification_set_app_name(shown, appName_.c_str());
    GError* failure = nullptr;
    const bool ok = notify_notification_show(shown, &failure);
    // The message belongs to `failure`, so it is copied into the string before that is freed.
    if (!ok && error) *error = failure && failure->message ? failure->message : "no notification service";
    if (failure) g_error_free(failure);
    // Gives back the reference that notify_notification_new returned.
    g_object_unref(G_OBJECT(shown));
    return ok;
}

}  // namespace engine
