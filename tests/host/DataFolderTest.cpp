// The data folder as the player's saves live in it: one copy of the game at a
// time, and saves that are there but cannot be read are never taken for a first
// start. Real processes of the ridgehaul program on real files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "RunCommand.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;

// Every file of a folder with its bytes.
std::map<std::string, std::string> contentsOf(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename()] = entry.is_regular_file() ? readFile(entry.path()) : "(not a file)";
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
    // The first copy has started once its first-run defaults are on disk.
    for (int i = 0; i < 400 && !fs::exists(data + "/settings.json"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(fs::exists(data + "/settings.json"));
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
                         ::testing::Values("settings.json", "ridgehaul.db", "leaderboard.json", "device-id"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
