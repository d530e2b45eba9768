#pragma once
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class LocalLeaderboard;
// The online leaderboard's client: libcurl on a worker thread on the desktop, the
// browser's fetch on the page; the same five calls, answered the same way.
#ifdef __EMSCRIPTEN__
class FetchLeaderboard;
using OnlineClient = FetchLeaderboard;
#else
class HttpLeaderboard;
using OnlineClient = HttpLeaderboard;
#endif

// Desktop stand-ins for the phone host's services. Every answer goes through
// the same callbacks the phone host uses (HostCallbacks), always on a later
// frame of the engine's scheduler and never inside the call that asked.
class DesktopServices {
public:
    // Keeps its files in `dataDir` (the writable directory, ending in '/'). The
    // leaderboard is the online service at `leaderboardUrl`, or else at the "url"
    // of the leaderboard file; with neither it is the local file.
    explicit DesktopServices(std::string dataDir, std::string leaderboardUrl = {});
    ~DesktopServices();
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    // Advertising: logged only.
    void registerSession(const std::string& placement);
    void showPlacement(const std::string& placement);
    void preloadPlacement(const std::string& placement);

    // Hands an http(s) address to the desktop's opener (xdg-open) as one
    // argument, without a shell, on a later frame; the opener's output and
    // errors go to /dev/null, not to the game's terminal.
    void openUrl(const std::string& url);

    // The share succeeds after a short delay; user info is the system user's.
    void openShare();
    void loadUserInfo();

    void playVideo(const std::string& path, const std::string& extension);

    void scheduleNotification(const std::string& message, int seconds);
    void unscheduleNotifications();
    int pendingNotifications() const { return pendingNotifications_; }

    // An identifier made once for this data directory; nullopt when it cannot be kept.
    std::optional<std::string> deviceId();

    // The leaderboard: the online service when one is set, otherwise the local file.
    void createUser(const std::string& userId, const std::string& username, int score);
    void deleteUser(const std::optional<std::string>& userId, const std::string& username);
    void loadUserRank(const std::string& username);
    void submitScore(const std::string& userId, const std::string& username, int gained, int total, bool first);
    void loadLeaderboard();

    // The online leaderboard's client, or null when the local file is the leaderboard.
    OnlineClient* onlineLeaderboard() { return online_.get(); }

    void enablePush(bool on);
    void subscribeEmail(const std::string& email);

    // "name@example.org": one '@', a plain local part, a dotted domain.
    static bool looksLikeEmailAddress(const std::string& address);
    // The operating-system user's login name ("player" when it cannot be found).
    static std::string systemUserName();

    // The program that opens addresses; found on PATH unless it holds a '/'.
    void setUrlOpener(std::string program) { urlOpener_ = std::move(program); }
    // Waits for every opener started so far (tests).
    void waitForOpeners();

    static constexpr float kShareDelay = 1.5f;
    static constexpr const char* kLeaderboardFile = "leaderboard.json";
    static constexpr const char* kDeviceIdFile = "device-id";

private:
    void spawnOpener(const std::string& url);
    void reapOpeners();

    std::string dataDir_;
    std::shared_ptr<LocalLeaderboard> leaderboard_;  // null while the online one is used
    std::unique_ptr<OnlineClient> online_;
    std::string urlOpener_ = "xdg-open";
    std::vector<pid_t> openers_;
    int pendingNotifications_ = 0;
    // Lets answers queued on the scheduler see whether these services still exist.
    std::shared_ptr<DesktopServices*> self_;
};
