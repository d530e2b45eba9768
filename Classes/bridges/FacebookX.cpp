/*
 * Sends share and user-info requests to the host and hands its later answers to the screens
 * registered here. Both requests go through one bridge method, told apart by their first text. The
 * screens are held as plain pointers without ownership, so a screen that dies while this instance
 * lives on must be unset first.
 */
#include "bridges/FacebookX.h"

#include "bridges/FacebookInfoListener.h"
#include "bridges/HostChannel.h"
#include "bridges/HostMethods.h"
#include "bridges/MonsterShareScreen.h"
#include "shell/StoredSettings.h"
#include "engine/core/Log.h"
#include "engine/io/SettingsStore.h"

namespace {
FacebookX* instance = nullptr;
constexpr int kMonsterTruck = 7;
} // namespace

FacebookX* FacebookX::sharedInstance() {
    if (!instance) instance = new FacebookX();
    return instance;
}

// Deleting a null instance does nothing. The destructor, not this method, clears the shared
// pointer, so a direct delete also lets sharedInstance() start afresh.
void FacebookX::destroyInstance() { delete instance; }

FacebookX::~FacebookX() {
    monsterShareLayer_ = nullptr;
    if (instance == this) instance = nullptr;
}

bool FacebookX::openShare() {
    std::unique_ptr<HostCall> call = HostChannel::current().resolve(HostMethods::kFacebookBridge);
    if (!call) {
        engine::log("cannot call openShare");
        return false;
    }
    engine::log("calling openShare");
    call->invoke({HostArg::text("openShare"), HostArg::text(HostMethods::kUnusedArgument),
                  HostArg::text(HostMethods::kUnusedArgument)});
    return true;
}

void FacebookX::loadUserInfo() {
    std::unique_ptr<HostCall> call = HostChannel::current().resolve(HostMethods::kFacebookBridge);
    if (!call) {
        engine::log("cannot call loadUserInfo");
        return;
    }
    engine::log("calling loadUserInfo");
    call->invoke({HostArg::text("loadUserInfo"), HostArg::text(HostMethods::kUnusedArgument),
                  HostArg::text(HostMethods::kUnusedArgument)});
}

// Must run before userInfoSuccess, because the listener reads both values while it is being told.
void FacebookX::setUserInfo(const std::string& uid, const std::string& username) {
    uid_ = uid;
    username_ = username;
}

void FacebookX::shareSuccess() {
    engine::log("facebook share success");
    // The reward is kept even when the offer has already closed.
    auto& store = engine::SettingsStore::shared();
    store.setBoolForKey(StoredSettings::truckUnlockedKey(kMonsterTruck), true);
    store.flush();
    // Closing the offer may end up destroying this instance, so it comes last.
    if (monsterShareLayer_) monsterShareLayer_->closeShareOffer();
}

void FacebookX::shareError(const std::string& message) {
    engine::log("facebook share error");
    // With no offer registered the message is dropped; nothing keeps it for later.
    if (monsterShareLayer_) monsterShareLayer_->showShareMessage(message);
}

void FacebookX::userInfoSuccess() {
    engine::log("loaded user info");
    if (userInfoLayer_) userInfoLayer_->userInfoLoaded();
}
