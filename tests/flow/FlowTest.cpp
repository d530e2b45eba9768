// The first-session script played headless: the same touches and screens as the
// window test, stepped as fast as the machine allows, so the sanitizer build
// checks the whole flow for leaks and stale pointers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "RunCommand.h"
#include "TempDir.h"

TEST(FlowTest, FromTheMainMenuThroughTheMapAndShowroomIntoARunAndBack) {
    TempDir dir;
    // Headless runs draw nothing, so the script's screenshots are left out.
    std::ifstream in(RIDGEHAUL_TEST_FIXTURES "/menus-to-run.txt");
    ASSERT_TRUE(in) << "no script";
    std::ostringstream script;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("screenshot", 0) != 0) script << line << '\n';
    std::string path = writeFile(dir.file("flow.txt"), script.str());

    CommandResult r = runRidgehaul({"--headless", "--script", path, "--seed", "7", "--data-dir", dir.file("data")},
                                   dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Run quit from the pause overlay"), std::string::npos) << r.err;
    // Every screen that was left went away.
    for (const char* gone : {"deleting main layer", "destroy map layer", "destroy preplaylayer"})
        EXPECT_NE(r.err.find(gone), std::string::npos) << gone;
}
