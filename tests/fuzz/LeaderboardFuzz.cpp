// The desktop leaderboard file in the writable directory: loaded (a damaged one
// is moved aside), used as the leaderboard screens use it, and written back; what
// was written must load again to the same table.
#include <cstdlib>
#include <filesystem>

#include "FuzzSupport.h"
#include "LocalLeaderboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::initOnce();
    const std::string path = fuzzsupport::writeScratch("leaderboard.json", fuzzsupport::text(data, size));
    // Damaged inputs are kept aside under new names each time; clear them out.
    const std::filesystem::path file(path);
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with(file.filename().string() + ".corrupt"))
            std::filesystem::remove(entry.path());
    LocalLeaderboard board(path);
    for (const LeaderboardInfo& row : board.top())
        if (row.rank < 1) std::abort();
    board.submitScore("1700000000", "hauler", 1200);
    (void)board.createUser("1700000001", "HAULER", 5);
    (void)board.deleteUser("nobody");
    if (board.rankOf("hauler") < 1) std::abort();

    LocalLeaderboard again(path);
    if (again.size() != board.size()) std::abort();
    const std::vector<LeaderboardInfo> before = board.top(board.size());
    const std::vector<LeaderboardInfo> after = again.top(again.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i].username != after[i].username || before[i].score != after[i].score) std::abort();
    return 0;
}
