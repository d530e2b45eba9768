#pragma once
#include <string>

// Local notifications scheduled by the host.
class NotificationX {
public:
    // Does nothing at all while the player has switched notifications off.
    static void scheduleNotification(const std::string& message, int seconds);
    // Cancels every pending notification of the game, whatever the setting.
    static void unscheduleNotifications();

    static constexpr const char* kRepairsFinishedMessage = "Your truck repairs are finished. Get back to driving!";
};
