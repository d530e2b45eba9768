#pragma once

// The screen waiting for the Facebook user info; it reads `uid` and `username`
// from FacebookX when told.
class FacebookInfoListener {
public:
    virtual ~FacebookInfoListener() = default;
    virtual void userInfoLoaded() = 0;
};
