// What the online leaderboard service answers (or a hostile peer in its place) and
// the client's own outbox file: the first byte picks the status, the rest is the
// body. Answers are read as the desktop's worker reads them; the outbox is loaded
// from the same bytes. Nothing may crash, a top ten holds at most ten loaded rows,
// and a sign-up that says it worked leaves an account that signs the next request.
#include <cstdlib>
#include <filesystem>

#include "FuzzSupport.h"
#include "bridges/online/OnlineLeaderboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::initOnce();
    static const int statuses[] = {0, 200, 201, 204, 301, 400, 401, 403, 404, 409, 413, 429, 500, 503};
    HttpAnswer answer;
    answer.status = size ? statuses[data[0] % (sizeof statuses / sizeof statuses[0])] : 200;
    answer.body = size ? fuzzsupport::text(data + 1, size - 1) : "";

    const std::string dir = fuzzsupport::scratchDir();
    std::filesystem::remove_all(dir + LeaderboardAccount::kFolder);
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().starts_with(LeaderboardOutbox::kFile)) std::filesystem::remove(entry.path());
    fuzzsupport::writeScratch(LeaderboardOutbox::kFile, answer.body);

    OnlineLeaderboard client("http://127.0.0.1:9", dir);
    OnlineLeaderboard::Board board = client.readLeaderboard(answer);
    if (board.rows.size() > static_cast<std::size_t>(OnlineLeaderboard::kTopRows)) std::abort();
    for (const LeaderboardInfo& row : board.rows)
        if (!row.isLoaded()) std::abort();
    (void)client.readUserRank(answer);
    OnlineLeaderboard::SignUp signUp = client.readCreateUser(answer);
    std::string message;
    if (signUp.ok && !client.userRank(signUp.name, message)) std::abort();
    if (!signUp.ok && signUp.message.empty()) std::abort();
    (void)client.readDeleteUser(answer);
    // Whatever the outbox file held, what is sent is one of its submissions, and an answer settles it.
    while (auto request = client.nextSubmission())
        if (client.readSubmission(answer) == OnlineLeaderboard::Delivery::Waiting) break;
    return 0;
}
