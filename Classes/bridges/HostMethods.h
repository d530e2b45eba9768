/*
 * A compile-time table of the host's methods, each entry joining a class path, a method name and a
 * JNI signature. Bridge classes pass an entry to HostChannel together with arguments in the order
 * of its signature. Lookup goes by these strings, so a change on the host's side must be repeated
 * here, or the method no longer resolves and its calls do nothing.
 */
#pragma once
#include "bridges/HostMethod.h"

// Every host static method the game calls, exactly as the host declares it.
// The bridge classes call these; the desktop stand-ins answer the same names.
class HostMethods {
public:
    // The class paths below spell the package out in full, so changing it here alone does not move
    // them.
    static constexpr const char* kPackage = "com/quillory/ridgehaul2/";

    static constexpr const char* kPlayhavenClass = "com/quillory/ridgehaul2/PlayhavenXBridge";
    static constexpr const char* kUrlClass = "com/quillory/ridgehaul2/UrlXBridge";
    static constexpr const char* kFacebookClass = "com/quillory/ridgehaul2/FacebookXBridge";
    static constexpr const char* kActivityClass = "com/quillory/ridgehaul2/Ridgehaul";
    static constexpr const char* kNotificationClass = "com/quillory/ridgehaul2/NotificationXBridge";
    static constexpr const char* kOpenudidClass = "com/quillory/ridgehaul2/OpenudidXBridge";
    static constexpr const char* kScoreoidClass = "com/quillory/ridgehaul2/ScoreoidBridge";
    static constexpr const char* kUrbanAirshipClass = "com/quillory/ridgehaul2/UrbanAirshipXBridge";
    static constexpr const char* kNewsletterClass = "com/quillory/ridgehaul2/NewsletterBridge";

    // The generic three-string entry; "false" fills unused arguments.
    static constexpr const char* kBridgeName = "Bridge";
    // The first string names the action, as in "openUrl", and the second carries its value.
    static constexpr const char* kBridgeSignature = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
    // Same parameters, but with a string result. JNI matches the return type too, so neither
    // signature can stand in for the other.
    static constexpr const char* kBridgeTextSignature =
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";
    // The word as text, not a boolean, because the generic entry takes strings only.
    static constexpr const char* kUnusedArgument = "false";

    // The three fields are given in the order class, name, signature. All are string literals, so
    // the pointers stay valid for the whole run.
    static constexpr HostMethod kPlayhavenBridge{kPlayhavenClass, kBridgeName, kBridgeSignature};
    static constexpr HostMethod kPlayhavenPreload{kPlayhavenClass, "preloadPlacement", "(Ljava/lang/String;)V"};
    static constexpr HostMethod kUrlBridge{kUrlClass, kBridgeName, kBridgeSignature};
    static constexpr HostMethod kFacebookBridge{kFacebookClass, kBridgeName, kBridgeSignature};
    static constexpr HostMethod kOpenVideo{kActivityClass, "openVideo", "(Ljava/lang/String;Ljava/lang/String;)V"};
    // The message comes first, then the delay in seconds as a 32-bit integer.
    static constexpr HostMethod kScheduleNotification{kNotificationClass, "scheduleNotification",
                                                      "(Ljava/lang/String;I)V"};
    static constexpr HostMethod kUnscheduleNotification{kNotificationClass, "unscheduleNotification", "()V"};
    // Uses the text-returning signature, since the identifier comes back as the result of the call
    // itself.
    static constexpr HostMethod kOpenudidBridge{kOpenudidClass, kBridgeName, kBridgeTextSignature};
    static constexpr HostMethod kCreateUser{kScoreoidClass, "createUser", "(Ljava/lang/String;Ljava/lang/String;I)V"};
    static constexpr HostMethod kDeleteUser{kScoreoidClass, "deleteUser", "(Ljava/lang/String;Ljava/lang/String;)V"};
    static constexpr HostMethod kLoadUserRank{kScoreoidClass, "loadUserRank", "(Ljava/lang/String;)V"};
    // Five arguments: user id, username, points gained, total, and the first flag. The two
    // integers share a type, so swapping them would still match the signature.
    static constexpr HostMethod kSubmitScore{kScoreoidClass, "submitScore", "(Ljava/lang/String;Ljava/lang/String;IIZ)V"};
    static constexpr HostMethod kLoadLeaderboard{kScoreoidClass, "loadLeaderboard", "()V"};
    static constexpr HostMethod kEnablePush{kUrbanAirshipClass, "enablePush", "(Z)V"};
    static constexpr HostMethod kSubscribeEmail{kNewsletterClass, "subscribeEmail", "(Ljava/lang/String;)V"};

    // The host's row and list classes read by the leaderboard callback.
    static constexpr const char* kLeaderboardInfoClass = "com/quillory/ridgehaul2/LeaderboardInfo";
    static constexpr const char* kArrayListClass = "java/util/ArrayList";
};
