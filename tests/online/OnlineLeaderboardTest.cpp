/*
 * Checks the leaderboard client without any network: tests inspect the HttpRequest objects it
 * builds and hand it made-up HttpAnswers in place of replies. Building a request and reading its
 * answer are separate calls, and it is the reading that changes state, such as storing an account
 * or dropping a waiting score. That state lives in files in the test's data folder, so a second
 * client() over the same folder plays the game after a restart. Signed requests need an account,
 * which signedUp() provides.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "EngineTest.h"
#include "bridges/online/OnlineLeaderboard.h"
#include "bridges/online/RequestSigner.h"
#include "engine/core/Log.h"
#include "engine/io/SettingsStore.h"

namespace {

// Nothing is sent to this address; it matters as the service an account belongs to.
const std::string kService = "http://127.0.0.1:9";

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Status 0 stands for no HTTP answer at all, and only then is a transport error filled in.
HttpAnswer answer(int status, std::string body = "") {
    HttpAnswer a;
    a.status = status;
    a.body = std::move(body);
    if (status == 0) a.transportError = "Timeout was reached";
    return a;
}

// The secret is a distinctive text so that the tests can search files and log lines for it.
const char* kSignUp = R"({"userId":"17","name":"Ace","score":120,"secret":"s3cr3t-of-ace"})";

class OnlineLeaderboardTest : public EngineTest {
protected:
    // Each call builds a fresh client, which knows only what earlier ones left in the data folder.
    std::unique_ptr<OnlineLeaderboard> client() { return std::make_unique<OnlineLeaderboard>(kService, dataDir.path()); }
    // A client signed up as Ace.
    std::unique_ptr<OnlineLeaderboard> signedUp() {
        auto c = client();
        // Reading a 201 answer is enough to store the account; no request has to be built first.
        EXPECT_TRUE(c->readCreateUser(answer(201, kSignUp)).ok);
        return c;
    }
    // The searched key, with its quotes and colon, is 16 characters long, and the id after it is
    // 32. A body without the key gives "".
    static std::string submissionIdOf(const HttpRequest& request) {
        const auto key = request.body.find("\"submissionId\":\"");
        return key == std::string::npos ? "" : request.body.substr(key + 16, 32);
    }
};

} // namespace

// Vectors made with the openssl command, apart from this code:
//   printf 'POST\n/v1/scores\n1767225600\n0011...eeff\n<sha256 of body>' | openssl dgst -sha256 -hmac 'k3y-For-Tests'
TEST(RequestSignerTest, MatchesTheOpensslCommand) {
    // Time and nonce are fixed so that the signatures can be compared. The GET cases show that the
    // target is signed as it is sent, with its percent-encoding and its query.
    struct Case {
        const char* method;
        const char* target;
        const char* body;
        std::int64_t ts;
        const char* nonce;
        const char* sig;
    } cases[] = {
        {"POST", "/v1/scores", R"({"submissionId":"0a1b2c3d","gained":30,"total":175,"first":false})", 1767225600,
         "00112233445566778899aabbccddeeff", "b715597038e0b457aa32e3fe1078cb45100d21ba6b4f3742586ae0eac8e9e7e9"},
        {"GET", "/v1/users/Dusty%20Rose/rank", "", 1767225601, "feedface",
         "44e42f63ad569c23851ea21099852275146ac7183e90d92cfb08a2b3c77a412c"},
        {"GET", "/v1/leaderboard?limit=10", "", 1767225601, "feedface",
         "78fc7ae1448f69dced2b700f7ee915aacaa795dc2989ec4680f4de416efe83de"},
    };
    EXPECT_EQ(RequestSigner::sha256Hex(cases[0].body),
              "78eb1f1e42733c904cc38b87b35aac42afd9a166a159c629b5517c0e2a7d2ea1");
    // A request without a body is signed with the hash of zero bytes, not with an empty field.
    EXPECT_EQ(RequestSigner::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(RequestSigner::authorization("17", "k3y-For-Tests", c.method, c.target, c.body, c.ts, c.nonce),
                  std::string("RH-HMAC user=17, ts=") + std::to_string(c.ts) + ", nonce=" + c.nonce + ", sig=" + c.sig);
    }
    // 16 random bytes make 32 hex digits. Two draws could in theory be equal, but at 128 bits that
    // is not a practical concern for the check below.
    const std::string nonce = RequestSigner::randomHex(16);
    EXPECT_EQ(nonce.size(), 32u);
    EXPECT_NE(nonce, RequestSigner::randomHex(16));
}

TEST(OnlineAddressTest, OnlyPlainWebAddressesAndEncodedNames) {
    // A port, and a path with a closing slash, are allowed.
    for (const char* good : {"http://127.0.0.1:8080", "https://scores.example.org", "https://example.org/board/"})
        EXPECT_TRUE(OnlineLeaderboard::isServiceAddress(good)) << good;
    // Refused are other schemes, a missing host, blanks and line breaks, a query, and anything in
    // front of the scheme.
    for (const char* bad : {"", "ftp://example.org", "file:///etc/passwd", "http://", "http:///x", "https://a b",
                            "http://example.org/?x=1", "-http://x", "http://exa\nmple.org"})
        EXPECT_FALSE(OnlineLeaderboard::isServiceAddress(bad)) << bad;
    // A name cannot reach another path or a query.
    EXPECT_EQ(OnlineLeaderboard::percentEncoded("Dusty Rose/../x?y#z"), "Dusty%20Rose%2F..%2Fx%3Fy%23z");
    // Encoding works on UTF-8 bytes, so the single letter ë becomes the two escapes C3 and AB.
    EXPECT_EQ(OnlineLeaderboard::percentEncoded("Zoë"), "Zo%C3%AB");
}

TEST_F(OnlineLeaderboardTest, SignUpKeepsTheSecretInAPrivateFileOnly) {
    engine::LogCapture log;
    auto c = client();
    // The quotes in the name must come out escaped, or the body would not be valid JSON.
    const HttpRequest request = c->createUser("1767225600", "Ace \"the\" Driver", 120);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/v1/users");
    EXPECT_EQ(request.body, R"({"deviceId":"1767225600","name":"Ace \"the\" Driver","score":120})");
    EXPECT_TRUE(request.headers.empty()) << "sign-up is not signed";

    OnlineLeaderboard::SignUp result = c->readCreateUser(answer(201, kSignUp));
    ASSERT_TRUE(result.ok) << result.message;
    // The name comes from the answer and not from the request, which asked for a longer one: the
    // service decides what the player is called.
    EXPECT_EQ(result.name, "Ace");
    EXPECT_EQ(result.score, 120);
    EXPECT_EQ(result.userId, "17");

    const std::string folder = dataDir.file(LeaderboardAccount::kFolder);
    const std::string file = folder + "/" + LeaderboardAccount::kFile;
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file-type bits and leaves the permissions: read and write for the owner
    // alone here, and 0700 for the folder below.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_NE(readAll(file).find("s3cr3t-of-ace"), std::string::npos);

    // Settings must be on disk before the scan, or a secret that had slipped into them could be
    // missed.
    engine::SettingsStore::shared().flushAndWait();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir.path())) {
        // The account file is the one place where the secret belongs, so it is left out of the
        // search.
        if (entry.path() == file || !entry.is_regular_file()) continue;
        EXPECT_EQ(readAll(entry.path()).find("s3cr3t"), std::string::npos) << entry.path();
    }
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;

    // The account signs the next requests, after a restart too, and only for its own service.
    std::string message;
    // This client never saw the sign-up answer, so it can sign only from the stored file. "ace"
    // finds the account named "Ace", while the target keeps the spelling that was asked for.
    auto again = client();
    auto rank = again->userRank("ace", message);
    ASSERT_TRUE(rank) << message;
    EXPECT_EQ(rank->target, "/v1/users/ace/rank");
    ASSERT_EQ(rank->headers.size(), 1u);
    EXPECT_EQ(rank->headers[0].second.rfind("RH-HMAC user=17, ts=", 0), 0u) << rank->headers[0].second;
    // Only the port differs, 10 instead of 9, yet that makes it another service, and no request is
    // built with this account.
    EXPECT_FALSE(OnlineLeaderboard("http://127.0.0.1:10", dataDir.path()).userRank("Ace", message));
}

TEST_F(OnlineLeaderboardTest, FailedSignUpsSayWhyAndKeepNoAccount) {
    // The service's own error text is shown when the body has one; otherwise the client supplies a
    // message by status. A 201 without a secret counts as not understood, since such an account
    // could never sign anything.
    struct Case {
        HttpAnswer reply;
        std::string shown;
    } cases[] = {
        {answer(409, R"({"error":"That name is taken."})"), "That name is taken."},
        {answer(409, "<html>conflict</html>"), "That user name is already taken."},
        {answer(400, R"({"error":"Names are at most 25 characters."})"), "Names are at most 25 characters."},
        {answer(0), "The leaderboard cannot be reached right now. Please try again later."},
        {answer(503, R"({"error":"store unavailable"})"), "store unavailable"},
        {answer(201, R"({"userId":"17","name":"Ace","score":120})"),
         "The leaderboard sent an answer the game does not understand."},
        {answer(201, "not json"), "The leaderboard sent an answer the game does not understand."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.body);
        auto board = client();
        OnlineLeaderboard::SignUp result = board->readCreateUser(c.reply);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, c.shown);
        std::string message;
        // deleteUser() builds a request only for a stored account, so getting none proves that
        // nothing was kept in memory.
        EXPECT_FALSE(board->deleteUser("Ace", message));
        // The cases share one data folder, so a file left by any earlier case would fail here too.
        EXPECT_FALSE(std::filesystem::exists(dataDir.file(LeaderboardAccount::kFolder) + "/" + LeaderboardAccount::kFile));
    }
}

TEST_F(OnlineLeaderboardTest, DeletingForgetsTheAccountOnceTheServiceLetsGo) {
    auto c = signedUp();
    std::string message;
    auto request = c->deleteUser("Ace", message);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "DELETE");
    EXPECT_EQ(request->target, "/v1/users/Ace");
    // The account is dropped on reading the answer, not on building the request. After a 503 it
    // must stay, or the player could no longer sign a second attempt.
    EXPECT_FALSE(c->readDeleteUser(answer(503)).ok);
    EXPECT_TRUE(c->deleteUser("Ace", message)) << "still signed up after a failed delete";
    EXPECT_TRUE(c->readDeleteUser(answer(204)).ok);
    EXPECT_FALSE(c->deleteUser("Ace", message));
    // A fresh client reads the folder again, so this covers the file as well as the memory.
    EXPECT_FALSE(client()->deleteUser("Ace", message)) << "forgotten on disk too";
}

TEST_F(OnlineLeaderboardTest, ReadsRanksAndTheTopTen) {
    auto c = client();
    OnlineLeaderboard::Rank rank = c->readUserRank(answer(200, R"({"rank":1234,"score":98765})"));
    EXPECT_TRUE(rank.ok);
    EXPECT_EQ(rank.rank, 1234);
    EXPECT_EQ(rank.score, 98765);
    // A rank sent as text fails the whole answer; it is not turned into a number or a zero.
    EXPECT_FALSE(c->readUserRank(answer(200, R"({"rank":"first"})")).ok);
    EXPECT_FALSE(c->readUserRank(answer(0)).ok);

    EXPECT_EQ(c->leaderboard().target, "/v1/leaderboard?limit=10");
    EXPECT_TRUE(c->leaderboard().headers.empty()) << "the top ten is public";
    std::string rows;
    // Builds twelve rows, P0 with 1000 down to P11 with 989. Only ten are kept, so the last is P9
    // with 1000 - 9 = 991.
    for (int i = 0; i < 12; ++i)
        rows += std::string(i ? "," : "") + R"({"rank":)" + std::to_string(i + 1) + R"(,"name":"P)" +
                std::to_string(i) + R"(","score":)" + std::to_string(1000 - i) + "}";
    OnlineLeaderboard::Board board = c->readLeaderboard(answer(200, R"({"rows":[)" + rows + "]}"));
    ASSERT_TRUE(board.ok) << board.message;
    ASSERT_EQ(board.rows.size(), 10u);
    EXPECT_EQ(board.rows[9].username, "P9");
    EXPECT_EQ(board.rows[9].score, 991);
    EXPECT_TRUE(board.rows[9].isLoaded());
    // One row with a wrong type, here a number as the name, rejects the entire board.
    EXPECT_FALSE(c->readLeaderboard(answer(200, R"({"rows":[{"rank":1,"name":7,"score":3}]})")).ok);
    EXPECT_FALSE(c->readLeaderboard(answer(200, std::string(OnlineLeaderboard::kMaxAnswerBytes + 1, ' '))).ok);
}

// What each answer does to a waiting submission, and that it stays so over a restart.
TEST_F(OnlineLeaderboardTest, OutboxKeepsWhatTheServiceCouldNotTakeAndDropsOnlyOnAnAnswer) {
    // No answer, 429, 502 and 503 may pass with time, so the score waits. 400, 401 and 409 are
    // verdicts on the request itself, so the score is dropped and cannot hold up those behind it.
    struct Case {
        HttpAnswer reply;
        OnlineLeaderboard::Delivery delivery;
    } cases[] = {
        {answer(200, R"({"total":150})"), OnlineLeaderboard::Delivery::Counted},
        {answer(0), OnlineLeaderboard::Delivery::Waiting},
        {answer(503, R"({"error":"store unavailable"})"), OnlineLeaderboard::Delivery::Waiting},
        {answer(429), OnlineLeaderboard::Delivery::Waiting},
        {answer(502, "<html>bad gateway</html>"), OnlineLeaderboard::Delivery::Waiting},
        {answer(400, R"({"error":"bad body"})"), OnlineLeaderboard::Delivery::Refused},
        {answer(409, R"({"error":"the total does not add up"})"), OnlineLeaderboard::Delivery::Refused},
        {answer(401, R"({"error":"bad signature"})"), OnlineLeaderboard::Delivery::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.reply.status) + " " + c.reply.body);
        // A score left waiting by the previous case would otherwise be sent first and upset the
        // counts.
        std::filesystem::remove(dataDir.file(LeaderboardOutbox::kFile));
        auto board = signedUp();
        // The sign-up score of 120 plus 30 gained gives the total of 150.
        ASSERT_TRUE(board->queueSubmission("Ace", 30, 150, false));
        auto request = board->nextSubmission();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->target, "/v1/scores");
        const std::string id = submissionIdOf(*request);
        ASSERT_EQ(id.size(), 32u);
        EXPECT_NE(request->body.find(R"("gained":30,"total":150,"first":false)"), std::string::npos) << request->body;
        EXPECT_EQ(board->readSubmission(c.reply), c.delivery);

        const bool waits = c.delivery == OnlineLeaderboard::Delivery::Waiting;
        // Opened while the first client still exists, so the outbox file must already be up to
        // date once the answer has been read.
        auto restarted = client();
        EXPECT_EQ(restarted->outbox().size(), waits ? 1u : 0u);
        if (waits) {
            // The id is stored with the score, but the authorization is made anew for each
            // attempt, so the header differs while the id stays.
            auto again = restarted->nextSubmission();
            ASSERT_TRUE(again);
            EXPECT_EQ(submissionIdOf(*again), id) << "sent again under the same id, so it counts once";
            EXPECT_NE(again->headers[0].second, request->headers[0].second) << "with a new nonce";
        }
    }
}

TEST_F(OnlineLeaderboardTest, OutboxSendsInOrderAndSurvivesARestart) {
    auto c = signedUp();
    // The totals form a chain from the sign-up score: 120 + 10 = 130, + 20 = 150, + 5 = 155.
    // Sending them out of order would break it.
    c->queueSubmission("Ace", 10, 130, true);
    c->queueSubmission("Ace", 20, 150, false);
    c->queueSubmission("Ace", 5, 155, false);
    c.reset();

    auto restarted = client();
    ASSERT_EQ(restarted->outbox().size(), 3u);
    std::vector<std::string> bodies;
    // nextSubmission() keeps offering the oldest score until its answer is read, so the loop ends
    // only because each 200 removes one.
    while (auto request = restarted->nextSubmission()) {
        // Cuts off the random submission id in front, leaving text that can be compared. An empty
        // object as the answer still counts, so the status decides and not a returned total.
        bodies.push_back(request->body.substr(request->body.find("\"gained\"")));
        ASSERT_EQ(restarted->readSubmission(answer(200, "{}")), OnlineLeaderboard::Delivery::Counted);
    }
    EXPECT_EQ(bodies, (std::vector<std::string>{R"("gained":10,"total":130,"first":true})",
                                                R"("gained":20,"total":150,"first":false})",
                                                R"("gained":5,"total":155,"first":false})"}));
    EXPECT_EQ(client()->outbox().size(), 0u);
}

TEST_F(OnlineLeaderboardTest, DamagedOutboxIsKeptAsideAndScoresWithoutAnAccountAreDropped) {
    {
        // The entry has an id but no name, gained or total, and that one bad entry makes the whole
        // file count as damaged.
        std::ofstream(dataDir.file(LeaderboardOutbox::kFile)) << R"({"submissions":[{"id":"x"}]})";
    }
    engine::LogCapture log;
    auto c = client();
    EXPECT_TRUE(c->outbox().empty());
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "is damaged"));
    bool keptAside = false;
    // Only the start of the name is compared, because a varying suffix follows it.
    for (const auto& entry : std::filesystem::directory_iterator(dataDir.path()))
        keptAside |= entry.path().filename().string().rfind("leaderboard-outbox.json.damaged-", 0) == 0;
    EXPECT_TRUE(keptAside);

    // Nobody signed up on this computer: nothing could ever sign the score.
    c->queueSubmission("Nobody", 10, 10, true);
    // The score is discarded while looking for the next one to send, so an unsignable entry cannot
    // block the queue for good.
    EXPECT_FALSE(c->nextSubmission());
    EXPECT_TRUE(c->outbox().empty());
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "no account"));
}
