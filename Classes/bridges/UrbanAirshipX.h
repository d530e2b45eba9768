#pragma once

// Push notifications through the host's push service.
class UrbanAirshipX {
public:
    static void enablePush(bool on);
};
