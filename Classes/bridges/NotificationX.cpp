/*
 * Passes local notifications to the host, checking the player's stored setting before scheduling
 * but not before cancelling.
 */
#include "bridges/NotificationX.h"

#include "bridges/HostChannel.h"
#include "bridges/HostMethods.h"
#include "shell/StoredSettings.h"
#include "engine/core/Log.h"
#include "engine/io/SettingsStore.h"

void NotificationX::scheduleNotification(const std::string& message, int seconds) {
    if (!engine::SettingsStore::shared().getBoolForKey(StoredSettings::kPushNotifications,
                                                       StoredSettings::kPushNotificationsFallback))
        return;
    // Resolved here rather than through call(), so the time is logged only when the host has the
    // method.
    std::unique_ptr<HostCall> call = HostChannel::current().resolve(HostMethods::kScheduleNotification);
    if (!call) return;
    engine::log("notification time: %i", seconds);
    call->invoke({HostArg::text(message), HostArg::integer(seconds)});
}

void NotificationX::unscheduleNotifications() {
    HostChannel::current().call(HostMethods::kUnscheduleNotification, {});
}
