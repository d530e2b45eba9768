#pragma once
#include <string>

class FacebookInfoListener;
class MonsterShareScreen;

// Facebook share dialog and user info through the host. Lives from first use
// until the monster-truck offer leaves the stage and destroys it.
class FacebookX {
public:
    static FacebookX* sharedInstance();
    // Destroys the instance, if any; the next sharedInstance() makes a fresh one.
    static void destroyInstance();
    virtual ~FacebookX();

    // Answers come later through fbShareSuccess / fbShareError.
    // False (logged) when the host has no share to open.
    bool openShare();
    // The answer comes later through fbUserInfoSuccess.
    void loadUserInfo();

    void setMonsterShareLayer(MonsterShareScreen* layer) { monsterShareLayer_ = layer; }
    MonsterShareScreen* getMonsterShareLayer() const { return monsterShareLayer_; }
    void setUserInfoLayer(FacebookInfoListener* layer) { userInfoLayer_ = layer; }
    FacebookInfoListener* getUserInfoLayer() const { return userInfoLayer_; }

    // The last user-info answer; empty before one.
    const std::string& getUid() const { return uid_; }
    const std::string& getUsername() const { return username_; }
    void setUserInfo(const std::string& uid, const std::string& username);

    // Host answers.
    void shareSuccess();
    void shareError(const std::string& message);
    void userInfoSuccess();

private:
    FacebookX() = default;

    std::string uid_;
    std::string username_;
    MonsterShareScreen* monsterShareLayer_ = nullptr;
    FacebookInfoListener* userInfoLayer_ = nullptr;
};
