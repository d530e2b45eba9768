/*
 * Answers the game's host calls on a computer, partly by logging, partly by real work: opening
 * pages, keeping a device id, running a leaderboard. The constructor settles once whether the
 * leaderboard is the online client or the local file, so one of the two pointers is set and the
 * leaderboard methods test online_ first. Local answers are queued through later(), which drops
 * them once the services are gone, while online calls are handed over whole and answered by the
 * client. Opened pages run as child processes whose ids stay in openers_ until they are reaped.
 */
#include "DesktopServices.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <random>
#include <spawn.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include "bridges/HostCallbacks.h"
#include "bridges/online/OnlineLeaderboard.h"
#ifdef __EMSCRIPTEN__
#include "FetchLeaderboard.h"
#else
#include "HttpLeaderboard.h"
#endif
#include "LocalLeaderboard.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/WholeFile.h"
#include "engine/scene/Director.h"

// POSIX leaves this declaration to the program. It is passed to posix_spawnp so that the opener
// inherits the game's environment.
extern char** environ;

namespace {

// Queues `fn` for a later frame; it runs only if the services still exist then.
template <class Fn>
void later(const std::shared_ptr<DesktopServices*>& self, Fn fn, float delay = 0) {
    // Weak, so that a queued call does not keep the cell behind self_ alive. self_ is the lasting
    // owner, so destroying the services makes the lock below fail.
    std::weak_ptr<DesktopServices*> alive = self;
    engine::Director::shared().getScheduler().performLater(
        [alive, fn = std::move(fn)]() mutable {
            // The first star reaches the stored pointer, the second the services themselves.
            if (auto services = alive.lock()) fn(**services);
        },
        delay);
}

// The characters an email's local part may hold besides the dot. Zero is ruled out first because
// strchr would find the string's own terminator and accept it.
bool isAtext(unsigned char c) { return c != 0 && (std::isalnum(c) || std::strchr("!#$%&'*+/=?^_`{|}~-", c)); }

// Tells beforehand whether the opener can be run, so that a missing one gets a clear log line. A
// name holding '/' is tested as a path and PATH is not searched.
bool onPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The test is <= so that an empty last entry is still looked at: "/bin:" has size 5, and after
    // "/bin" start is 5, which gives one more, empty entry. An empty PATH likewise gives one
    // entry.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        // By Unix custom an empty PATH entry means the current directory.
        if (dir.empty()) dir = ".";
        if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

DesktopServices::DesktopServices(std::string dataDir, std::string leaderboardUrl)
    : dataDir_(std::move(dataDir)), self_(std::make_shared<DesktopServices*>(this)) {
    const std::string file = dataDir_ + kLeaderboardFile;
    // An address given by the caller wins, and the leaderboard file is then not asked for one.
    std::string service = leaderboardUrl.empty() ? LocalLeaderboard::serviceUrl(file) : leaderboardUrl;
    if (!service.empty() && !OnlineLeaderboard::isServiceAddress(service)) {
        engine::logWarning("desktop leaderboard: \"%s\" in %s is not an http or https address; the leaderboard "
                           "stays on this computer",
                           service.c_str(), file.c_str());
        // Clearing the address sends a bad one down the local branch below, so the game still has
        // a working leaderboard.
        service.clear();
    }
    if (service.empty()) {
        leaderboard_ = std::make_shared<LocalLeaderboard>(file);
    } else {
        engine::logInfo("leaderboard: the online service at %s", service.c_str());
        online_ = std::make_unique<OnlineClient>(service, dataDir_);
    }
}

// Collects the openers that have already ended and does not wait for the others, so a browser left
// open cannot hold up the game's exit.
DesktopServices::~DesktopServices() { reapOpeners(); }

void DesktopServices::registerSession(const std::string& placement) {
    engine::log("desktop: advertising session for placement \"%s\"", placement.c_str());
}

void DesktopServices::showPlacement(const std::string& placement) {
    engine::log("desktop: advertising placement \"%s\" would show now", placement.c_str());
}

void DesktopServices::preloadPlacement(const std::string& placement) {
    engine::log("desktop: advertising placement \"%s\" preloaded", placement.c_str());
}

void DesktopServices::openUrl(const std::string& url) {
    // The address is copied into the closure, since the caller's string may be gone by the time
    // the frame comes.
    later(self_, [url](DesktopServices& services) { services.spawnOpener(url); });
}

void DesktopServices::spawnOpener(const std::string& url) {
    // Reaping before each new start keeps ended openers from piling up as zombies during a long
    // session.
    reapOpeners();
    // Only web addresses, and nothing the opener could read as an option.
    bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    // Refuses spaces, control characters and DEL. Taking the byte as unsigned matters: where char
    // is signed, bytes of 0x80 and above would be negative and fail the test, while here they
    // pass.
    bool printable = std::all_of(url.begin(), url.end(), [](unsigned char c) { return c > 0x20 && c != 0x7F; });
    if (!web || !printable) {
        engine::log("desktop: not opening \"%s\": only plain http and https addresses are opened", url.c_str());
        return;
    }
#ifdef __EMSCRIPTEN__
    // In the browser the address opens in a tab of its own, cut off from the game's page.
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, url.c_str());
    engine::log("desktop: opening %s", url.c_str());
    return;
#endif
    if (!onPath(urlOpener_)) {
        engine::log("desktop: %s is not available; cannot open %s", urlOpener_.c_str(), url.c_str());
        return;
    }
    // The address is one argument of the program itself: no shell sees it.
    std::vector<char*> argv{const_cast<char*>(urlOpener_.c_str()), const_cast<char*>(url.c_str()), nullptr};
    // The browser's own messages are not the game's: its output and errors go
    // nowhere, and it reads nothing from the game's terminal.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The error number is the return value, not errno, so that is what strerror is given below.
    int error = posix_spawnp(&pid, urlOpener_.c_str(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (error != 0) {
        engine::log("desktop: cannot start %s: %s", urlOpener_.c_str(), std::strerror(error));
        return;
    }
    engine::log("desktop: opening %s", url.c_str());
    // Kept so that a later reapOpeners() or waitForOpeners() can collect the exit status.
    openers_.push_back(pid);
}

void DesktopServices::reapOpeners() {
    std::vector<pid_t> running;
    for (pid_t pid : openers_) {
        int status = 0;
        // With WNOHANG, 0 means the child is still running. A pid means it has ended and -1 that
        // it cannot be waited for; both are dropped from the list.
        if (waitpid(pid, &status, WNOHANG) == 0) running.push_back(pid);
    }
    openers_ = std::move(running);
}

void DesktopServices::waitForOpeners() {
    for (pid_t pid : openers_) {
        int status = 0;
        // A signal can interrupt the wait with EINTR, so it is tried again; other errors end the
        // loop.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    openers_.clear();
}

void DesktopServices::openShare() {
    engine::log("desktop: sharing (it succeeds in %.1f s)", static_cast<double>(kShareDelay));
    later(self_, [](DesktopServices&) { HostCallbacks::fbShareSuccess(); }, kShareDelay);
}

void DesktopServices::loadUserInfo() {
    // User id 1000 gives "desktop-1000", so the same system user gets the same id in every run.
    std::string uid = "desktop-" + std::to_string(static_cast<long>(getuid()));
    std::string name = systemUserName();
    later(self_, [uid, name](DesktopServices&) { HostCallbacks::fbUserInfoSuccess(uid, name); });
}

void DesktopServices::playVideo(const std::string& path, const std::string& extension) {
    engine::log("desktop: video playback is not available (%s.%s)", path.c_str(), extension.c_str());
}

void DesktopServices::scheduleNotification(const std::string& message, int seconds) {
    // Nothing is scheduled with the system; the count is what the cancel call reports and resets.
    ++pendingNotifications_;
    engine::log("desktop: notification in %d s: %s", seconds, message.c_str());
}

void DesktopServices::unscheduleNotifications() {
    engine::log("desktop: %d pending notification(s) cancelled", pendingNotifications_);
    pendingNotifications_ = 0;
}

// Returns the stored id if it is well formed and otherwise makes one, with a missing file going
// straight to the making. A file that exists but cannot be read ends the call instead, as does a
// new id that cannot be written.
std::optional<std::string> DesktopServices::deviceId() {
    std::string path = dataDir_ + kDeviceIdFile;
    std::string stored, readError;
    const engine::FileUtils::Read read = engine::FileUtils::readWhole(path, stored, &readError);
    if (read == engine::FileUtils::Read::Failed) {
        // The player's leaderboard identity hangs on it: never made afresh over it.
        engine::logError("desktop: cannot read the device id %s: %s; it is left as it is", path.c_str(),
                         readError.c_str());
        return std::nullopt;
    }
    if (read == engine::FileUtils::Read::Ok) {
        std::string id = stored;
        while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
        // Exactly 40 lowercase hex digits count, after trailing white space such as an editor's
        // newline has been cut. Uppercase digits make the file count as damaged.
        if (id.size() == 40 && id.find_first_not_of("0123456789abcdef") == std::string::npos) return id;
        // Moved away before the write below, which goes to the same path.
        const std::string aside = engine::WholeFile::setAside(path, "damaged");
        engine::logWarning("desktop: %s is damaged (kept as %s); making a new device id", path.c_str(),
                    aside.empty() ? "nothing" : aside.c_str());
    }
    std::random_device device;
    static const char digits[] = "0123456789abcdef";
    std::string id;
    // 16 divides the generator's range of 2^32 evenly, so no digit is favoured. 40 digits of 4
    // bits make 160 random bits.
    for (int i = 0; i < 40; ++i) id += digits[device() % 16];
    std::string error;
    if (!engine::WholeFile::write(path, id, &error)) {
        engine::logWarning("desktop: cannot keep a device id in %s: %s", path.c_str(), error.c_str());
        // An id that was not saved would differ on the next run, so none is handed out.
        return std::nullopt;
    }
    return id;
}

void DesktopServices::createUser(const std::string& userId, const std::string& username, int score) {
    // The game's own leaderboard id is the device id the service keeps with the account.
    if (online_) return online_->createUser(userId, username, score);
    // The closure shares ownership of the board and copies the strings, so it relies on nothing of
    // the caller's.
    later(self_, [board = leaderboard_, userId, username, score](DesktopServices&) {
        LocalLeaderboard::Result result = board->createUser(userId, username, score);
        // The game keeps the name it is answered with, so it must be the one the board ranks.
        const std::string kept = LocalLeaderboard::keptName(username);
        // The score reported is the one the board holds for the kept name, with the passed score
        // as fallback when it has none.
        if (result.ok)
            HostCallbacks::scoreoidUserCreateSuccess(userId, kept, board->scoreOf(kept).value_or(score));
        else
            HostCallbacks::scoreoidUserCreateError(result.message);
    });
}

void DesktopServices::deleteUser(const std::optional<std::string>&, const std::string& username) {
    if (online_) return online_->deleteUser(username);
    // Users are known by name here; the device id the game sends is not needed.
    later(self_, [board = leaderboard_, username](DesktopServices&) {
        LocalLeaderboard::Result result = board->deleteUser(username);
        if (result.ok)
            HostCallbacks::scoreoidUserDeleteSuccess();
        else
            HostCallbacks::scoreoidUserDeleteError(result.message);
    });
}

void DesktopServices::loadUserRank(const std::string& username) {
    if (online_) return online_->loadUserRank(username);
    later(self_, [board = leaderboard_, username](DesktopServices&) {
        // A name without a score on the board is reported with score 0.
        HostCallbacks::scoreoidUserRankLoaded(board->rankOf(username), board->scoreOf(username).value_or(0));
    });
}

void DesktopServices::submitScore(const std::string& userId, const std::string& username, int gained, int total,
                                  bool first) {
    engine::log("desktop leaderboard: %s scores %d (+%d%s)", username.c_str(), total, gained, first ? ", first" : "");
    if (online_) return online_->submitScore(username, gained, total, first);
    // The local board takes the new total; gained and first matter to the online service alone. No
    // callback follows.
    later(self_, [board = leaderboard_, userId, username, total](DesktopServices&) {
        board->submitScore(userId, username, total);
    });
}

void DesktopServices::loadLeaderboard() {
    if (online_) return online_->loadLeaderboard();
    later(self_, [board = leaderboard_](DesktopServices&) {
        HostCallbacks::scoreoidLeaderboardLoaded(board->top(LeaderboardInfo::kRowsPerBlock));
    });
}

void DesktopServices::enablePush(bool on) { engine::log("desktop: push notifications %s", on ? "on" : "off"); }

void DesktopServices::subscribeEmail(const std::string& email) {
    // Checked at once, so only the verdict travels to the later frame. Nothing is sent anywhere.
    bool valid = looksLikeEmailAddress(email);
    later(self_, [valid](DesktopServices&) {
        if (valid)
            HostCallbacks::newsletterEmailSuccess("Thanks for signing up!");
        else
            HostCallbacks::newsletterEmailError("Please enter a valid email address.");
    });
}

bool DesktopServices::looksLikeEmailAddress(const std::string& address) {
    // The limits of 254 for the address, 64 for the local part and 63 for a label are those of the
    // mail and domain name standards.
    if (address.size() > 254) return false;
    std::size_t at = address.find('@');
    if (at == std::string::npos || address.find('@', at + 1) != std::string::npos) return false;
    std::string local = address.substr(0, at), domain = address.substr(at + 1);
    if (local.empty() || local.size() > 64 || local.front() == '.' || local.back() == '.' ||
        local.find("..") != std::string::npos)
        return false;
    for (unsigned char c : local)
        if (!isAtext(c) && c != '.') return false;

    std::vector<std::string> labels;
    std::size_t start = 0;
    // Cuts the domain at its dots and keeps empty pieces: "example.org" gives "example" and "org",
    // while "example." gives "example" and "", which the label check refuses.
    while (true) {
        std::size_t dot = domain.find('.', start);
        labels.push_back(domain.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    // Turns away a domain without a dot, such as "localhost", and also an empty one, which yields
    // a single empty label.
    if (labels.size() < 2) return false;
    for (const std::string& label : labels) {
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (unsigned char c : label)
            if (!std::isalnum(c) && c != '-') return false;
    }
    const std::string& tld = labels.back();
    return tld.size() >= 2 && std::all_of(tld.begin(), tld.end(), [](unsigned char c) { return std::isalpha(c); });
}

std::string DesktopServices::systemUserName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is not an error: the call returns 0 and leaves found null, so both
    // are tested. pw_name points into buffer, and the return copies it into a string before buffer
    // is freed.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        found->pw_name[0])
        return found->pw_name;
    const char* user = std::getenv("USER");
    return user && user[0] ? user : "player";
}
