// The data folder as the player's saves live in it: one copy of the game at a
// time, and saves that are there but cannot be read are never taken for a first
// start. Real processes of the ridgehaul program on real files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "DesktopHost.h"
#include "HostOptions.h"
#include "RunCommand.h"
#include "TempDir.h"
#include "bridges/HostAnswer.h"
#include "bridges/HostCallbacks.h"
#include "engine/io/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

// Every file of a folder with its size and a digest of its bytes.
std::map<std::string, std::string> contentsOf(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string bytes = entry.is_regular_file() ? readFile(entry.path()) : "(not a file)";
        files[entry.path().filename()] = std::to_string(bytes.size()) + " bytes, digest " +
                                         std::to_string(std::hash<std::string>{}(bytes));
    }
    return files;
}

int lineCount(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// A copy of the game that keeps running (headless, at the main menu) until killed.
pid_t startFirstCopy(const std::string& data, const std::string& workDir) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::chdir(workDir.c_str());
        ::execl(RIDGEHAUL_BINARY, RIDGEHAUL_BINARY, "--headless", "--frames", "100000000", "--data-dir", data.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

} // namespace

TEST(DataFolderTest, ASecondCopyOnTheSameFolderSaysSoAndTouchesNothing) {
    TempDir dir;
    const std::string data = dir.file("data");
    const pid_t first = startFirstCopy(data, dir.path());
    ASSERT_GT(first, 0);
    // The first copy has started once its first-run defaults and its database are
    // there; it is then held still (keeping its lock), so whatever changes in the
    // folder from here is the second copy's doing.
    for (int i = 0; i < 400 && !(fs::exists(data + "/settings.json") && fs::exists(data + "/ridgehaul.db")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(fs::exists(data + "/ridgehaul.db"));
    ::kill(first, SIGSTOP);
    const auto before = contentsOf(data);

    CommandResult second = runRidgehaul({"--headless", "--frames", "30", "--data-dir", data}, dir.path(), {});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("another copy of the game is already using"), std::string::npos) << second.err;
    EXPECT_EQ(lineCount(second.err), 1) << second.err;
    EXPECT_EQ(contentsOf(data), before);

    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    // Once the first copy is gone (however it ended) the folder is free again.
    CommandResult later = runRidgehaul({"--headless", "--frames", "3", "--data-dir", data}, dir.path(), {});
    EXPECT_EQ(later.status, 0) << later.err;
}

// A copy killed in the middle of a save leaves its temporary file beside the save;
// the next copy, holding the folder's lock, clears it away and keeps the save.
TEST(DataFolderTest, TheNextStartClearsWhatAKilledSaveLeftBehind) {
    TempDir dir;
    const std::string data = dir.file("data");
    ASSERT_EQ(runRidgehaul({"--headless", "--frames", "3", "--data-dir", data}, dir.path(), {}).status, 0);
    const std::string settings = readFile(data + "/settings.json");
    writeFile(data + "/settings.json.k1LL3d", "{\"coins\": 12");
    writeFile(data + "/device-id.Q9x8W7", "01234");
    CommandResult r = runRidgehaul({"--headless", "--frames", "3", "--data-dir", data}, dir.path(), {});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(data + "/settings.json.k1LL3d"));
    EXPECT_FALSE(fs::exists(data + "/device-id.Q9x8W7"));
    EXPECT_EQ(readFile(data + "/settings.json"), settings);
}

// A save the game's user cannot read (its permissions, or a disk that fails)
// stops the start with one line naming it, and it stays exactly as it was. As
// root, which reads any file whatever its mode, the program runs as "nobody".
class UnreadableSaveTest : public ::testing::TestWithParam<const char*> {};

TEST_P(UnreadableSaveTest, StopsTheStartAndIsLeftAsItIs) {
    TempDir dir;
    const std::string data = dir.file("data");
    // A played folder: settings, database, a leaderboard and a device id.
    ASSERT_EQ(runRidgehaul({"--headless", "--frames", "3", "--data-dir", data}, dir.path(), {}).status, 0);
    writeFile(data + "/settings.json", "{\"defaultsVersion\": 1, \"coins\": 4321, \"xp\": 10, \"xplevel\": 1}\n");
    writeFile(data + "/leaderboard.json", "{\"users\":[{\"id\":\"1\",\"name\":\"Dusty\",\"score\":340}]}");
    writeFile(data + "/device-id", "0123456789abcdef0123456789abcdef01234567");
    writeFile(data + "/leaderboard-outbox.json",
              "{\"submissions\":[{\"id\":\"a1\",\"name\":\"Dusty\",\"gained\":40,\"total\":380,\"first\":false}]}");
    fs::remove(data + "/ridgehaul.lock");
    const std::string target = data + "/" + GetParam();
    ASSERT_TRUE(fs::exists(target));
    const std::string bytes = readFile(target);
    ASSERT_EQ(::chmod(target.c_str(), 0), 0);

    std::vector<std::string> args = {"--headless", "--frames", "3", "--data-dir", data};
    std::string program = RIDGEHAUL_BINARY;
    if (::geteuid() == 0) {
        // Everything else of the folder stays the other user's to read and write.
        ::chmod(dir.path().c_str(), 0755);
        ::chmod(data.c_str(), 0777);
        for (const auto& entry : fs::directory_iterator(data))
            if (entry.path() != target) ::chmod(entry.path().c_str(), 0666);
        args.insert(args.begin(), {"-u", "nobody", "--", RIDGEHAUL_BINARY});
        program = "/usr/sbin/runuser";
    }
    CommandResult r = runRidgehaul(args, dir.path(), {}, program);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cannot read " + target + ": Permission denied"), std::string::npos) << r.err;
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0u);
    ::chmod(target.c_str(), 0644);
    EXPECT_EQ(readFile(target), bytes);
    EXPECT_EQ(fs::directory_iterator(data) == fs::directory_iterator(), false);
    for (const auto& entry : fs::directory_iterator(data))
        EXPECT_EQ(entry.path().string().find(".corrupt-"), std::string::npos) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(EverySave, UnreadableSaveTest,
                         ::testing::Values("settings.json", "ridgehaul.db", "leaderboard.json", "device-id",
                                           "leaderboard-outbox.json"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The host answers on a thread of its own while the game is in the background
// (the player bought coins, the share went through), and the phone ends the
// process the moment the answer's call has returned: the coins and the truck
// are on disk, though no frame was drawn after the game left the screen.
TEST(DataFolderTest, AnAnswerInTheBackgroundIsOnDiskWhenItsCallReturns) {
    TempDir dir;
    const std::string data = dir.file("data");
    int answered[2];
    ASSERT_EQ(::pipe(answered), 0);
    const pid_t game = ::fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        std::string error;
        auto options = HostOptions::parse({"--headless", "--data-dir", data}, error);
        if (!options) ::_exit(2);
        DesktopHost host(*options);
        if (!host.start()) ::_exit(3);
        for (int i = 0; i < 10; ++i) host.runFrame();
        host.app().applicationDidEnterBackground();
        std::thread network([&] {
            const bool coins = HostAnswer::deliver([] { HostCallbacks::addCoins(25); });
            const bool share = HostAnswer::deliver([] { HostCallbacks::fbShareSuccess(); });
            const char verdict = coins && share ? 'y' : 'n';
            (void)::write(answered[1], &verdict, 1);
        });
        network.detach();
        for (;;) host.runFrame();  // the background loop until the phone ends it
    }
    ::close(answered[1]);
    pollfd wait{answered[0], POLLIN, 0};
    char verdict = 0;
    const bool returned = ::poll(&wait, 1, 30000) == 1 && ::read(answered[0], &verdict, 1) == 1;
    ::kill(game, SIGKILL);
    ::waitpid(game, nullptr, 0);
    ::close(answered[0]);
    ASSERT_TRUE(returned) << "the answers' calls never returned";
    EXPECT_EQ(verdict, 'y') << "the answers' calls gave up waiting for the game";
    engine::SettingsStore onDisk;
    ASSERT_TRUE(onDisk.open(data + "/settings.json"));
    EXPECT_EQ(onDisk.getIntegerForKey("coins", -1), 25);
    EXPECT_TRUE(onDisk.getBoolForKey("truck7_unlocked", false));
}
