#pragma once
#include <string>

// Every key the game keeps in the settings store, in one place, with the
// fallbacks readers pass. No other file spells a key literal.
class StoredSettings {
public:
    static constexpr const char* kDefaultsVersion = "defaultsVersion";
    static constexpr const char* kCoins = "coins";
    static constexpr const char* kDollars = "dollars";
    static constexpr const char* kNitrous = "nitrous";
    static constexpr const char* kDoubler = "doubler";
    static constexpr const char* kWrenchs = "wrenchs";
    static constexpr const char* kXp = "xp";
    static constexpr const char* kXpLevel = "xplevel";
    static constexpr const char* kBackgroundMusic = "backgroundMusic";
    static constexpr const char* kPushNotifications = "pushNotifications";
    static constexpr const char* kGhostTruck = "ghostTruck";
    static constexpr const char* kNewsletterEmail = "newsletter_email";
    static constexpr const char* kHealth = "health";
    static constexpr const char* kDamageTime = "damageTime";
    static constexpr const char* kScoreoidId = "scoreoid_id";
    static constexpr const char* kScoreoidUsername = "scoreoid_username";
    static constexpr const char* kScoreoidScore = "scoreoid_score";
    // The truck the player last drove away in; the pre-play screen opens on it.
    static constexpr const char* kLastTruck = "lastTruck";

    // Fallbacks readers pass.
    static constexpr int kDefaultsVersionFallback = 0;
    static constexpr int kXpLevelFallback = 1;
    static constexpr bool kBackgroundMusicFallback = true;
    static constexpr bool kPushNotificationsFallback = true;
    static constexpr bool kGhostTruckFallback = true;
    static constexpr bool kNewsletterEmailFallback = false;
    static constexpr float kHealthFallback = 100.0f;
    static constexpr int kUpgradeLevelFallback = 1;
    static constexpr bool kUnlockedFallback = false;
    static constexpr int kLastTruckFallback = 1;

    // Per-truck keys: "truck" + number + suffix, no leading zeros.
    static std::string truckEngineKey(int truck);
    static std::string truckShocksKey(int truck);
    static std::string truckTiresKey(int truck);
    static std::string truckUnlockedKey(int truck);

    // Truck 1 is always unlocked; others when their flag reads true.
    static bool isTruckUnlocked(int truck);

    // Adds `amount` (negative to spend) to a balance or count ("coins", "dollars",
    // "xp", "nitrous", "doubler", "wrenchs") and writes it without flushing, so a
    // group of writes still flushes once. The sum stops at the integer limit and at
    // zero instead of wrapping into a negative balance; a fraction (experience is
    // earned at 0.75 a coin) is dropped. Returns the value written.
    static int addToBalance(const char* key, double amount);

    // Writes the first-run values once per installation, "defaultsVersion" last,
    // then flushes. Returns true when it wrote them.
    static bool writeFirstRunDefaults();
};
