// The results screen read from its shipped designer file, settling runs against
// a real progress database and settings store, with the host calls recorded.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include "progress/Achievement.h"
#include "screens/CCPagingScrollView.h"
#include "progress/DBUtil.h"
#include "DesktopChannel.h"
#include "HostInput.h"
#include "DesktopServices.h"
#include "EngineTest.h"
#include "screens/GameOverLayer.h"
#include "shell/GameState.h"
#include "LocalLeaderboard.h"
#include "screens/MapLayer.h"
#include "screens/NoticeLayer.h"
#include "run/PlayLayer.h"
#include "screens/PrePlayLayer.h"
#include "progress/Record.h"
#include "RecordingHostChannel.h"
#include "screens/TruckUpgradeLayer.h"
#include "screens/UserInfoLayer.h"
#include "shell/WallClock.h"
#include "engine/analytics/Analytics.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/io/WholeFile.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/SpriteFrameCache.h"
#include "engine/ui/Texture2D.h"

namespace {

// The tests run on a frozen clock so that deadlines can be compared exactly. The value plus the
// 1200 seconds of a repair, 1,800,001,200, still fits the int that the settings store keeps.
constexpr std::int64_t kNow = 1'800'000'000;

// Shared by the tests in this suite: the director, file lookup, database, settings store and clock
// are process-wide singletons, so the fixture puts them into a known state before a test and
// clears them after it. A typical test builds a run with finishedRun, hands it to settle, steps
// frames and then compares the labels, the store, the database and the recorded host calls.
class ResultsTest : public EngineTest {
protected:
    // The base set-up goes first, because the search paths, the design size and the clock source
    // set below are specific to this suite and must not be overwritten by it.
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::shared().setSearchPaths({"published", "published/ccbi"});
        engine::FileUtils::shared().setSearchResolutionsOrder({"sd"});
        engine::Director::shared().setDesignResolutionSize(480, 320, engine::ResolutionPolicy::ShowAll);
        DBUtil::purge();
        WallClock::setSource([] { return kNow; });
        host = std::make_unique<RecordingHostChannel>();
    }
    // Undoes SetUp with the director first: the screens it tears down may still talk to the host
    // channel or the database, so both have to outlive them. The empty function takes the frozen
    // clock away again.
    void TearDown() override {
        engine::Director::shared().reset();
        host.reset();
        DBUtil::purge();
        WallClock::setSource({});
        EngineTest::TearDown();
    }

    engine::SettingsStore& store() { return engine::SettingsStore::shared(); }
    // Dereferences the shared instance unchecked, so it suits only tests whose database can be
    // opened. The test without a database builds its state by hand for that reason.
    DBUtil& db() { return *DBUtil::sharedInstance(); }

    // A finished run of `truck` at `location` carrying the truck's missions as
    // the pre-play screen hands them over.
    GameState* finishedRun(int location, int truck, float miles, int coins) {
        // The raw pointer belongs to the caller until it is passed to settle. A test that never
        // hands it to a screen in its own process has to delete it itself.
        auto* state = new GameState();
        state->location = location;
        state->setTruck("truck" + std::to_string(truck));
        state->missionsTotal = db().getNumTotalAchievements(truck);
        state->missionsComplete = db().getNumCompleteAchievements(truck);
        // Active missions go in before new ones, and their order becomes the order of the rows:
        // missions[0] is what the screen shows and tests as row 1. The achievements come from the
        // database as objects the caller owns, and the state takes them over here.
        for (Achievement* a : db().getActiveAchievements(truck)) state->missions.emplace_back(a);
        for (Achievement* a : db().getNewAchievements(truck)) state->missions.emplace_back(a);
        state->distance = miles;
        // A fraction on purpose: the analytics event is expected to cut it to "42", where rounding
        // would give "43".
        state->elapsed = 42.7f;
        state->runCoins = coins;
        state->caughtByCop = true;
        return state;
    }

    // The driving screen's hand-over: the screen is built, settles the run and is shown.
    GameOverLayer* settle(GameState* state) {
        // Follows the driving screen's order: the state is handed over before the layer joins a
        // scene, so entering the scene already finds the run. The returned pointer is good until
        // the director is reset or another scene takes over.
        GameOverLayer* screen = GameOverLayer::createLayer();
        EXPECT_NE(screen, nullptr);
        // EXPECT and a plain return are used because the ASSERT macros work only in functions that
        // return void. No screen took the state in this case, so it is freed here, and callers
        // check for null.
        if (!screen) {
            delete state;
            return nullptr;
        }
        screen->setGameState(state, nullptr, engine::Rect(0, 0, 300, 200));
        auto* scene = engine::Scene::create();
        scene->addChild(screen);
        engine::Director::shared().runWithScene(scene);
        stepFrames(1);
        return screen;
    }

    // Gives the layer on show, taken as the first child of the running scene, or null when there
    // is no scene or it is empty. Callers dynamic_cast the result, so null and the wrong screen
    // fail in the same way.
    engine::Node* running() const {
        engine::Scene* scene = engine::Director::shared().getRunningScene();
        return scene && !scene->getChildren().empty() ? scene->getChildren()[0] : nullptr;
    }

    // Sends a touch through the real dispatcher, so a button must be hit at its place on screen to
    // react. The node's middle is converted to world space first, because its content size is in
    // its own coordinates.
    void tap(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Size& size = node->getContentSize();
        engine::Vec2 centre = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        auto& touches = engine::Director::shared().getTouchDispatcher();
        // Began and ended carry the same touch id and the same point, which makes them one tap and
        // not a drag or two separate touches.
        touches.touchBegan(3, centre);
        touches.touchEnded(3, centre);
    }

    // A missing label turns into a text that no expectation contains, so the comparison fails with
    // a readable message where a null label would crash the run.
    static std::string text(engine::LabelBMFont* label) { return label ? label->getString() : "<no label>"; }

    // Looks at direct children alone and keeps their order. The rank test depends on that order: a
    // location notice comes first and a truck notice last.
    std::vector<NoticeLayer*> notices(GameOverLayer* screen) {
        std::vector<NoticeLayer*> found;
        for (engine::Node* child : screen->getChildren())
            if (auto* notice = dynamic_cast<NoticeLayer*>(child)) found.push_back(notice);
        return found;
    }

    // Returns copies, so the result stays as it was when the host records more calls or is cleared
    // later.
    std::vector<RecordingHostChannel::Call> callsTo(const std::string& method) const {
        std::vector<RecordingHostChannel::Call> found;
        for (const auto& call : host->calls())
            if (call.method == method) found.push_back(call);
        return found;
    }

    // Returns the first event logged under the name, with nullopt when there is none, so a test
    // can tell a missing event from one without parameters.
    std::optional<engine::Analytics::Params> event(const std::string& name) const {
        for (const auto& entry : engine::Analytics::shared().entries())
            if (entry.kind == "event" && entry.name == name) return entry.params;
        return std::nullopt;
    }

    // SQL straight on the working copy of the database.
    void sql(const std::string& statement) {
        // Asking for the shared instance also makes it create the file. Without this step the
        // separate connection below would open a new, empty database and the statement would find
        // no tables.
        ASSERT_NE(DBUtil::sharedInstance(), nullptr);  // the working copy exists from here
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(DBUtil::getDbFilePath().c_str(), &handle), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(handle, statement.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        // SQLite allocates the message, so it has to be released with its own function; a null
        // pointer, left after a success, is allowed.
        sqlite3_free(error);
        sqlite3_close(handle);
    }

    // Counts through a connection of its own, so it sees what has been committed to the file.
    // Failures give -1, which differs from the 0 of an empty table.
    int recordRows() {
        sqlite3* handle = nullptr;
        if (sqlite3_open(DBUtil::getDbFilePath().c_str(), &handle) != SQLITE_OK) return -1;
        sqlite3_stmt* statement = nullptr;
        int rows = -1;
        if (sqlite3_prepare_v2(handle, "select count(*) from records", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            rows = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close(handle);
        return rows;
    }

    std::unique_ptr<RecordingHostChannel> host;
};

// The points are a limit to be passed, not reached: with 133 points a player is still at rank 1,
// and 134 make rank 2. The cases further down rest on these numbers.
TEST(RankThresholds, MatchTheirTable) {
    const std::pair<int, int> table[] = {{1, 6},     {2, 133},   {3, 293},   {4, 492},   {5, 735},   {6, 1029},
                                         {7, 1377},  {8, 1786},  {9, 2258},  {10, 2797}, {12, 4092}, {25, 21150}};
    for (const auto& [rank, points] : table) EXPECT_EQ(UserInfoLayer::levelXpPoints(rank), points) << rank;
}

// The thresholds grow until an int can't hold them and then stay at the maximum. The change lies
// between rank 2500, still below it, and rank 2700.
TEST(RankThresholds, FarRanksStopAtTheLargestInteger) {
    constexpr int kMost = std::numeric_limits<int>::max();
    for (int rank : {2700, 100000, kMost}) EXPECT_EQ(UserInfoLayer::levelXpPoints(rank), kMost) << rank;
    EXPECT_LT(UserInfoLayer::levelXpPoints(2500), kMost);
    EXPECT_EQ(UserInfoLayer::nextRank(kMost), kMost);
    // At the largest rank the threshold and the next one are the same number, so there is no span
    // to divide by; the expected answer is an empty bar.
    EXPECT_EQ(UserInfoLayer::rankFraction(kMost, kMost), 0.0f);
}

TEST(RecordLabel, ThreeSignificantDigitsAboveTenTwoOtherwise) {
    const std::pair<float, const char*> table[] = {{12.34f, "12.3"}, {4.56f, "4.6"}, {123.4f, "123"},
                                                   {10.0f, "10"},    {0.0f, "0"},    {0.25f, "0.25"},
                                                   {10.05f, "10.1"}, {99.96f, "100"}};
    for (const auto& [miles, shown] : table) EXPECT_EQ(GameOverLayer::formatRecordDistance(miles), shown) << miles;
}

// The line depends on the price as well as on the unlocked flag. Truck 1 is not flagged as
// unlocked in its case, yet nothing is owed for it, so it reads as ready.
TEST(NewTruckNotice, SaysWhatIsStillOwed) {
    const struct {
        int truck;
        bool unlocked;
        const char* line;
    } cases[] = {
        {5, false, "Rank reached: unlock it for 15 dollars"},
        {10, false, "Rank reached: unlock it for 30 dollars"},
        {5, true, "Rank reached: ready to drive"},
        {1, false, "Rank reached: ready to drive"}, // costs nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameOverLayer::newTruckNoticeLine(c.truck, c.unlocked), c.line) << c.truck << " " << c.unlocked;
}

// Old 120 + 40 coins x 0.75 + 25 for a completed mission that brings a new one in.
TEST_F(ResultsTest, ACompletedMissionWithAReplacementPaysADollarAndTheBonusAndRaisesTheRank) {
    // The total of 175 lies above the 133 points of rank 2 and below the 293 of rank 3, so the run
    // raises the rank by exactly one.
    store().setIntegerForKey("xp", 120);
    store().setIntegerForKey("dollars", 3);
    GameState* state = finishedRun(1, 1, 0.6f, 40);  // half a mile done; no checkpoint, no cargo
    ASSERT_EQ(state->missions.size(), 3u);
    // Copied now, to be compared with what the database holds after the settlement. The state
    // itself is still read further down, which works because it lives on while the screen is
    // shown.
    const std::string first = state->missions[0]->slug;
    GameOverLayer* screen = settle(state);
    ASSERT_NE(screen, nullptr);

    EXPECT_EQ(store().getIntegerForKey("xp", 0), 175);
    EXPECT_EQ(store().getIntegerForKey("xplevel", 0), 2);
    EXPECT_EQ(store().getIntegerForKey("dollars", 0), 4);
    EXPECT_EQ(text(screen->getLabel("xpLabel")), "2");
    EXPECT_EQ(text(screen->getLabel("earnedDollarsLabel")), "1");
    EXPECT_EQ(text(screen->getLabel("coinsLabel")), "40");
    EXPECT_EQ(text(screen->getLabel("distanceLabel")), "0.6");
    EXPECT_EQ(screen->getNewTruck(), 8);  // truck 8 opens at rank 2
    EXPECT_EQ(screen->getNewLocation(), 0);

    // Row 1 is replaced by the mission the database activated for it.
    EXPECT_TRUE(screen->isMissionRowChanged(1));
    EXPECT_FALSE(screen->isMissionRowChanged(2));
    EXPECT_FALSE(screen->isMissionRowChanged(3));
    // The database is asked again, since its list must have changed too: the finished mission is
    // gone and another has taken its slot. The one whose slug matches neither of the two remaining
    // missions is the replacement.
    std::vector<Achievement*> active = db().getActiveAchievements(1);
    ASSERT_EQ(active.size(), 3u);
    std::string replacement;
    for (Achievement* a : active) {
        EXPECT_NE(a->slug, first);
        if (a->slug != state->missions[1]->slug && a->slug != state->missions[2]->slug)
            replacement = a->getFormattedName();
        delete a;
    }
    EXPECT_EQ(screen->getNewMissionName(1), replacement);
    const int total = state->missionsTotal;
    // Two texts are compared here: the screen already holds the new count, while the label keeps
    // the old one until the animation runs. Both are the same once the changes have played out.
    EXPECT_EQ(screen->getMissionsCountText(), "1 of " + std::to_string(total) + " missions complete");
    EXPECT_EQ(text(screen->getLabel("numachLabel")), "0 of " + std::to_string(total) + " missions complete");

    auto params = event("Achivements");
    ASSERT_TRUE(params);
    EXPECT_EQ((*params)[first + "-1"], "true");
    EXPECT_EQ((*params)[state->missions[1]->slug + "-1"], "false");
    auto over = event("GameOver");
    ASSERT_TRUE(over);
    // Distance and time go out as whole numbers cut off, not rounded: 0.6 miles becomes "0" and
    // 42.7 seconds "42".
    EXPECT_EQ(*over, (engine::Analytics::Params{{"distance", "0"}, {"time", "42"}, {"truck", "1"}}));

    // 0.5 s after entering the changes play out: the row's text changes, the
    // bar fills past full and starts again, the truck notice appears.
    stepFrames(30);
    // Taken just before the change is due, to prove that the new name arrives by the animation and
    // isn't there from the start.
    EXPECT_NE(text(screen->getLabel("ach1Label")), replacement);
    stepFrames(70);
    EXPECT_EQ(text(screen->getLabel("ach1Label")), replacement);
    EXPECT_EQ(text(screen->getLabel("numachLabel")), screen->getMissionsCountText());
    ASSERT_NE(screen->getExperienceBar(), nullptr);
    // The end value counts full bars, so a rank gained adds 1 to it. An end of 1.25 would mean one
    // filled bar and then 25 percent of the next, which is what the bar must read at rest.
    EXPECT_NEAR(screen->getExperienceBar()->getPercentage(), (screen->getBarEnd() - 1.0f) * 100.0f, 0.01f);
    std::vector<NoticeLayer*> shown = notices(screen);
    ASSERT_EQ(shown.size(), 1u);
    auto* picture = dynamic_cast<engine::Sprite*>(shown[0]->getPicture());
    ASSERT_NE(picture, nullptr);
    // Frames come from one shared cache, so comparing the pointers is enough to show that the
    // right picture is used.
    EXPECT_EQ(picture->getSpriteFrame(), engine::SpriteFrameCache::shared().getSpriteFrameByName("select_truck8"));
}

namespace {
// A process ended by the system in the middle of a commit: every connection the
// settling process opens dies at its `killAtCommit`-th commit.
int killAtCommit = 0;
// Counts commits over all connections of one process. The parent never installs the hook, so its
// count stays 0 and each forked child starts from there.
int commits = 0;
// SQLite calls this just before a commit is carried out. SIGKILL can't be caught, so no destructor
// or rollback gets to tidy up, as when the system ends the game. Returning 0 lets the commit go
// ahead; another value would turn it into a rollback.
int dieAtTheCommit(void*) {
    if (++commits == killAtCommit) ::raise(SIGKILL);
    return 0;
}
// Has the form SQLite expects of an automatic extension, which it runs for each connection as it
// opens. That reaches connections made deep inside the settlement without the test knowing them.
int hookEveryConnection(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_commit_hook(db, dieAtTheCommit, nullptr);
    return SQLITE_OK;
}

// What the settlement may change in the database: records and every mission row.
std::string progressOf(const std::string& path) {
    // Opening the file also lets SQLite roll back a journal that a killed process left behind, so
    // the text shows what the next start of the game would find.
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        // Fixed orders make two dumps comparable as plain strings. The integrity check adds its
        // answer to the text, so a damaged file differs from a sound one even if its rows are the
        // same.
        for (const char* query : {"select location, truck, time, distance from records order by location, truck",
                                  "select slug, truck, progress, complete, active from achievements order by truck, slug",
                                  "pragma quick_check"}) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) != SQLITE_OK) return "unreadable";
            while (sqlite3_step(statement) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                    // SQLite returns a null pointer for a NULL column; it is written out as a word
                    // so that NULL and an empty text stay distinct.
                    const unsigned char* text = sqlite3_column_text(statement, c);
                    out += text ? reinterpret_cast<const char*>(text) : "null";
                    out += ',';
                }
                out += '\n';
            }
            sqlite3_finalize(statement);
        }
    }
    sqlite3_close(db);
    return out;
}
} // namespace

// The system may end the game at any moment of the results' settlement: whichever
// commit it dies in, the database holds the whole settlement (record, completed
// missions, their replacements) or none of it, and passes its integrity check.
TEST_F(ResultsTest, AKillDuringTheSettlementLeavesAllOfItOrNone) {
    GameState* state = finishedRun(1, 1, 0.6f, 40);  // completes a mission that has a replacement
    const std::string path = DBUtil::getDbFilePath();
    // The raw file is kept because each round has to start from the same database. The readable
    // dump on the next line serves for the comparisons.
    const std::string beforeBytes = *engine::FileUtils::readFile(path);
    const std::string before = progressOf(path);
    std::vector<std::string> killed;
    std::string whole;
    // Round k kills the child at its commit number k. The first child that gets through has fewer
    // than k commits, so each possible point has been tried by then; its dump is never empty,
    // because the integrity check yields a row, and that ends the loop. The limit of 40 stops a
    // settlement that never finishes.
    for (int k = 1; k <= 40 && whole.empty(); ++k) {
        ASSERT_TRUE(engine::WholeFile::write(path, beforeBytes));
        // A journal left by the last child belongs to the old file contents. If it stayed, SQLite
        // could play it back into the freshly restored database.
        std::remove((path + "-journal").c_str());
        // The child works on its own copy of memory, so it can settle the state and be killed
        // while the parent's state remains unsettled for the next round.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            killAtCommit = k;
            // Registered in the child alone and before settling, as it affects only connections
            // opened afterwards. The cast is there because SQLite declares the parameter as a
            // function without arguments.
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(hookEveryConnection));
            // The exit that follows is _exit, which skips exit handlers and static destructors;
            // the child must not run the test framework's end or write buffers inherited from the
            // parent.
            settle(state);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string after = progressOf(path);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            killed.push_back(after);
        else
            whole = after;
    }
    // In this process no screen ever took the state, since the settling was done on the children's
    // copies.
    delete state;
    // These three checks keep the test from passing for nothing: one child must finish, its
    // settlement must change the database, and at least one other must have been killed on the
    // way.
    ASSERT_FALSE(whole.empty()) << "the settlement never finished";
    ASSERT_NE(whole, before) << "the settlement changed nothing";
    ASSERT_FALSE(killed.empty());
    for (std::size_t k = 0; k < killed.size(); ++k)
        EXPECT_TRUE(killed[k] == before || killed[k] == whole)
            << "killed at commit " << k + 1 << " left part of the settlement:\n" << killed[k] << "\nbefore:\n"
            << before << "\nwhole:\n" << whole;
}

// What the results settle is on disk when the screen shows, even with a store big
// enough that its writer takes a while: read straight from the file, without
// waiting for any writer.
TEST_F(ResultsTest, TheSettlementIsOnDiskWhenTheScreenShows) {
    // About two megabytes of filler make a write of the store slow enough to notice if the screen
    // came up before it was done.
    for (int i = 0; i < 2000; ++i) store().setStringForKey("filler" + std::to_string(i), std::string(1000, 'x'));
    store().setIntegerForKey("xp", 120);
    store().setIntegerForKey("dollars", 3);
    // The starting values are flushed first, so the file read below can hold the settled numbers
    // only if the settlement wrote them.
    store().flush();
    GameState* state = finishedRun(1, 1, 0.6f, 40);
    ASSERT_NE(settle(state), nullptr);
    // Goes to the file and not through the store, whose answer would prove nothing about the disk.
    std::optional<std::string> text = engine::FileUtils::readFile(dataDir.file(engine::SettingsStore::kFileName));
    ASSERT_TRUE(text);
    std::map<std::string, engine::SettingsStore::Value> onDisk;
    ASSERT_TRUE(engine::SettingsStore::parse(*text, onDisk));
    // 120 points plus 30 for the coins and 25 for the mission with its replacement; the dollar
    // count goes from 3 to 4.
    EXPECT_EQ(onDisk["xp"], engine::SettingsStore::Value(175));
    EXPECT_EQ(onDisk["dollars"], engine::SettingsStore::Value(4));
    EXPECT_EQ(onDisk["xplevel"], engine::SettingsStore::Value(2));
}

TEST_F(ResultsTest, ShowsTheSnapshotAndTheLocationAndSoundsItsEntry) {
    // The driving screen's snapshot: 300 x 200 points of the last frame.
    engine::Texture2D* snapshot =
        engine::Texture2D::createWithRgba(std::vector<std::uint8_t>(300 * 200 * 4, 200), 300, 200, true);
    ASSERT_NE(snapshot, nullptr);
    GameOverLayer* screen = GameOverLayer::createLayer();
    ASSERT_NE(screen, nullptr);
    GameState* state = finishedRun(4, 2, 0.3f, 0);
    // Counted beforehand, because the check further down is about the one request this screen adds
    // and not about the total.
    const std::size_t preloadsBefore = callsTo("preloadPlacement").size();
    screen->setGameState(state, snapshot, engine::Rect(0, 0, 300, 200));
    engine::SpriteFrame* shown = screen->getScreenshotSprite()->getSpriteFrame();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getTexture(), snapshot);
    EXPECT_FLOAT_EQ(shown->getRect().size.width, 300);
    EXPECT_FLOAT_EQ(shown->getRect().size.height, 200);
    EXPECT_EQ(screen->getLocationSprite()->getSpriteFrame(),
              engine::SpriteFrameCache::shared().getSpriteFrameByName("loc4_on"));

    // Sounds made while the screen was being built are dropped, so the checks below cover its
    // entry.
    audio().clearCalls();
    auto* scene = engine::Scene::create();
    scene->addChild(screen);
    engine::Director::shared().runWithScene(scene);
    stepFrames(1);
    const auto& sounds = audio().calls();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "playEffect game-over.mp3"), sounds.end());
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "setBackgroundMusicVolume 0.500000"), sounds.end());
    auto preloads = callsTo("preloadPlacement");
    ASSERT_EQ(preloads.size(), preloadsBefore + 1);
    EXPECT_EQ(preloads.back().args, std::vector<std::string>{"String:pre_play"});
    // A first run is a new record: the bell rings once the changes play.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "playEffect dinner-bell.mp3"), 0);
    stepFrames(40);
    EXPECT_EQ(std::count(audio().calls().begin(), audio().calls().end(), "playEffect dinner-bell.mp3"), 1);
}

// The screen's panels, icons and text come from two atlases; drawn row by row they
// switched atlas for every row. Through its entry, the record and the rank's
// notice it stays within 15 draw calls a frame.
TEST_F(ResultsTest, DrawsInAtMostFifteenCallsAFrame) {
    engine::NullRenderBackend backend;
    struct Detach {
        // An ASSERT leaves the test early, and the director would then keep a pointer to a local
        // backend. Declared after the backend, this object is destroyed before it and detaches it
        // on each way out.
        ~Detach() { engine::Director::shared().setRenderBackend(nullptr); }
    } detach;
    engine::Director::shared().setRenderBackend(&backend);
    engine::Texture2D* snapshot =
        engine::Texture2D::createWithRgba(std::vector<std::uint8_t>(300 * 200 * 4, 200), 300, 200, true);
    ASSERT_NE(snapshot, nullptr);
    GameOverLayer* screen = GameOverLayer::createLayer();
    ASSERT_NE(screen, nullptr);
    // A first run that reaches rank 2, which announces truck 8.
    store().setIntegerForKey("xplevel", 1);
    // The 40 coins alone lift 120 points to 150, past the 133 of rank 2. The truck must also be
    // locked, as set below, or its notice would not appear.
    store().setIntegerForKey("xp", 120);
    store().setBoolForKey("truck8_unlocked", false);
    screen->setGameState(finishedRun(1, 1, 2.5f, 40), snapshot, engine::Rect(0, 0, 300, 200));
    auto* scene = engine::Scene::create();
    scene->addChild(screen);
    engine::Director::shared().runWithScene(scene);
    int most = 0;
    // Takes the worst single frame, not a sum or an average, over a stretch long enough for the
    // entry, the animated changes and the notice to come and go.
    for (int frame = 0; frame < 600; ++frame) {
        stepFrames(1);
        most = std::max(most, backend.drawCallsLastFrame());
    }
    EXPECT_EQ(screen->getNewTruck(), 8);
    // Guards the upper limit: a backend that counted nothing would pass it with 0.
    EXPECT_GT(most, 0);
    EXPECT_LE(most, 15);
}

// The longest shipped name just fits a results row; one longer than the row
// wraps to two lines at the size of the other text instead of running past the
// row, its panel grows under its lines, and the rows keep clear of each other.
TEST_F(ResultsTest, EveryMissionLineFitsItsRow) {
    GameState* state = finishedRun(1, 1, 0.3f, 10);
    // The truck's own missions are replaced by three made up here, with the overlong name first,
    // so that a wrapped row has others below it to push against.
    state->clearMissions();
    for (const char* name : {"Get caught by the police between 2 and 2.5 miles after the first checkpoint",
                             "Drive 1 mile", "Get caught by the police between 2 and 2.5 miles"}) {
        auto* mission = new Achievement();
        mission->name = name;
        mission->progressrequired = 1;
        state->missions.emplace_back(mission);
    }
    GameOverLayer* screen = settle(state);
    ASSERT_NE(screen, nullptr);
    stepFrames(120);  // entered, the changes animated
    engine::LabelBMFont* count = screen->getLabel("numachLabel");
    ASSERT_NE(count, nullptr);
    bool wrapped = false;
    for (int i = 1; i <= 3; ++i) {
        engine::LabelBMFont* line = screen->getLabel("ach" + std::to_string(i) + "Label");
        ASSERT_NE(line, nullptr);
        ASSERT_NE(line->getParent(), nullptr);
        wrapped |= text(line).find('\n') != std::string::npos;
        // A bounding box is given in the parent's coordinates, so it can be compared directly with
        // the parent's width and with the boxes of its siblings.
        const engine::Rect box = line->getBoundingBox();
        EXPECT_LE(box.getMaxX(), line->getParent()->getContentSize().width) << text(line);
        // The count label serves as the measure of normal text size. Equal scales show that a long
        // name was wrapped and not shrunk to fit.
        EXPECT_FLOAT_EQ(line->getScaleX(), count->getScaleX()) << text(line);
        // On its own panel: the sprite under the row's middle that is not its star.
        const engine::Node* panel = nullptr;
        for (engine::Node* child : line->getParent()->getChildren())
            if (child != screen->getStar(i) && dynamic_cast<engine::Sprite*>(child) &&
                child->getBoundingBox().containsPoint(engine::Vec2(box.getMidX(), box.getMidY())))
                panel = child;
        ASSERT_NE(panel, nullptr) << text(line);
        EXPECT_LE(box.getMaxY(), panel->getBoundingBox().getMaxY()) << text(line);
        EXPECT_GE(box.getMinY(), panel->getBoundingBox().getMinY()) << text(line);
        // The first row has none above it to keep clear of.
        if (i == 1) continue;
        engine::LabelBMFont* above = screen->getLabel("ach" + std::to_string(i - 1) + "Label");
        // The y axis points up, so the top of this line must not rise above the bottom of the line
        // before it; the small margin absorbs float rounding.
        EXPECT_LE(box.getMaxY(), above->getBoundingBox().getMinY() + 0.01f) << text(above) << " / " << text(line);
    }
    EXPECT_TRUE(wrapped) << "the first name is too long for one line";
}

TEST_F(ResultsTest, RowsAreTestedInOrderEachWithItsOwnReplacement) {
    GameState* state = finishedRun(1, 1, 0.6f, 0);
    // The distance fulfils the first mission and the checkpoint the second, so two rows change in
    // one settlement.
    state->checkpointsPassed = 1;  // the second mission too
    GameOverLayer* screen = settle(state);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isMissionRowChanged(1));
    EXPECT_TRUE(screen->isMissionRowChanged(2));
    EXPECT_FALSE(screen->isMissionRowChanged(3));
    EXPECT_NE(screen->getNewMissionName(1), screen->getNewMissionName(2));
    // The run has no coins, so the 50 points are the bonus of 25 paid twice.
    EXPECT_EQ(store().getIntegerForKey("xp", -1), 50);
    EXPECT_EQ(store().getIntegerForKey("dollars", -1), 2);
    EXPECT_EQ(db().getNumCompleteAchievements(1), 2);
}

TEST_F(ResultsTest, ACompletedMissionWithoutAReplacementPaysItsDollarOnly) {
    GameState* state = finishedRun(1, 1, 0.6f, 40);
    // Nothing left to activate: every other mission of the truck is done.
    sql("update achievements set complete = 1 where truck = 1 and active = 0");
    // The three missions were loaded before the statement above, which marks only inactive ones as
    // complete. The finished mission therefore still pays but finds no successor.
    const std::string name = state->missions[0]->getFormattedName();
    GameOverLayer* screen = settle(state);
    ASSERT_NE(screen, nullptr);
    // 40 coins give 30 points. The 25 of a mission are tied to its replacement and are not added,
    // while the dollar is.
    EXPECT_EQ(store().getIntegerForKey("xp", -1), 30);
    EXPECT_EQ(store().getIntegerForKey("dollars", -1), 1);
    EXPECT_FALSE(screen->isMissionRowChanged(1));
    EXPECT_TRUE(screen->isDollarsEarnedShown());
    auto params = event("Achivements");
    ASSERT_TRUE(params);
    // The event follows the change of the row, not the completion: this mission was completed, yet
    // without a replacement it is reported as "false".
    EXPECT_EQ((*params)[state->missions[0]->slug + "-1"], "false");
    stepFrames(90);
    EXPECT_EQ(text(screen->getLabel("ach1Label")), name);
}

TEST_F(ResultsTest, RanksAnnounceOnlyWhatTheFinalRankOpens) {
    // A new location of 0 and a new truck of -1 mean that nothing is announced. Coins are worth
    // three quarters of a point with the fraction cut: 314 coins make 235.5, so 500 becomes 735
    // and just misses rank 5, where rounding up to 736 would have reached it.
    const struct {
        int rank, oldXp, coins;
        bool truck8Unlocked;
        int newRank, newLocation, newTruck;
    } cases[] = {
        {1, 120, 40, true, 2, 0, -1},      // truck 8 already unlocked
        {1, 100, 44, false, 1, 0, -1},     // 133 exactly: still rank 1, the bar full
        {4, 500, 314, false, 4, 0, -1},    // 735 exactly: still rank 4, rank 4's truck not announced again
        {4, 500, 800, false, 6, 0, -1},    // 1100: past rank 5 to 6, nothing of rank 5
        {4, 500, 320, false, 5, 2, -1},    // 740: location 2
        {6, 1100, 400, false, 7, 0, 3},    // 1400: truck 3
        {11, 4000, 200, false, 12, 3, -1}, // 4150: location 3
        {24, 21000, 400, false, 25, 4, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rank) + " " + std::to_string(c.oldXp));
        // The store keeps its values from one case to the next, so the rank, the points and the
        // truck flag are written each time, the flag also when it is false.
        store().setIntegerForKey("xplevel", c.rank);
        store().setIntegerForKey("xp", c.oldXp);
        store().setBoolForKey("truck8_unlocked", c.truck8Unlocked);
        // A bare state without missions, so the coins are the one source of points and the totals
        // noted in the table hold.
        auto* state = new GameState();
        state->location = 1;
        state->runCoins = c.coins;
        GameOverLayer* screen = settle(state);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(store().getIntegerForKey("xplevel", 0), c.newRank);
        EXPECT_EQ(text(screen->getLabel("xpLabel")), std::to_string(c.newRank));
        EXPECT_EQ(screen->getNewLocation(), c.newLocation);
        EXPECT_EQ(screen->getNewTruck(), c.newTruck);
        stepFrames(100);
        std::vector<NoticeLayer*> shown = notices(screen);
        EXPECT_EQ(shown.size(), (c.newLocation ? 1u : 0u) + (c.newTruck > 0 ? 1u : 0u));
        if (c.newLocation) {
            ASSERT_FALSE(shown.empty());
            auto* picture = dynamic_cast<engine::Sprite*>(shown[0]->getPicture());
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->getSpriteFrame(), engine::SpriteFrameCache::shared().getSpriteFrameByName(
                                                     "loc" + std::to_string(c.newLocation) + "_on"));
        }
        if (c.newTruck > 0) {
            ASSERT_FALSE(shown.empty());
            // Truck 3 still costs its 10 dollars: the notice says so, not that it is ready.
            EXPECT_EQ(text(dynamic_cast<engine::LabelBMFont*>(shown.back()->getLine())), "Rank reached: unlock it for 10 dollars");
        }
        // Picks out the case that ends exactly on a threshold. The bar stays full there and must
        // not start again at zero, since the rank hasn't changed.
        if (c.oldXp == 100) {
            EXPECT_FLOAT_EQ(screen->getBarEnd(), 1.0f);
            EXPECT_FLOAT_EQ(screen->getExperienceBar()->getPercentage(), 100.0f);
        }
        // Takes the screen down before the next case, which then begins with an empty stage and no
        // notices left over.
        engine::Director::shared().reset();
    }
}

TEST_F(ResultsTest, NoticesLeaveByThemselvesOrByTheirCloseButton) {
    for (bool close : {false, true}) {
        SCOPED_TRACE(close);
        store().setIntegerForKey("xplevel", 4);
        store().setIntegerForKey("xp", 500);
        auto* state = new GameState();
        state->location = 1;
        state->runCoins = 320;  // rank 5: location 2
        GameOverLayer* screen = settle(state);
        ASSERT_NE(screen, nullptr);
        // Long enough for the notice to be up but too short for it to have left, which both halves
        // of the test need as a starting point.
        stepFrames(60);
        ASSERT_EQ(notices(screen).size(), 1u);
        if (close) {
            tap(notices(screen)[0]->findDescendantByName("closeBtn"));
            stepFrames(30);
        } else {
            // Nothing is touched here; the notice has to go by its own timer within these 240
            // frames.
            stepFrames(60 * 4);
        }
        EXPECT_TRUE(notices(screen).empty());
        engine::Director::shared().reset();
    }
}

TEST_F(ResultsTest, OnlyADistanceBeyondTheRecordIsANewRecord) {
    const struct {
        std::optional<float> stored;
        float run;
        bool newRecord;
        const char* shown;
        float kept;
    } cases[] = {
        {std::nullopt, 12.34f, true, "12.3", 12.34f},  // a first run always is
        {4.56f, 4.56f, false, "4.6", 4.56f},           // exactly the record is not
        {123.4f, 50.0f, false, "123", 123.4f},
        {4.56f, 4.6f, true, "4.6", 4.6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        // Removes the row written by the case before, so that a case without a stored distance
        // really is a first run.
        sql("delete from records");
        if (c.stored) {
            ASSERT_TRUE(db().insertRecord(2, 3, 10.0f, *c.stored));
        }
        GameOverLayer* screen = settle(finishedRun(2, 3, c.run, 0));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->isNewRecord(), c.newRecord);
        EXPECT_EQ(text(screen->getLabel("recordLabel")), c.shown);
        std::unique_ptr<Record> record(db().getRecord(2, 3));
        ASSERT_NE(record, nullptr);
        // The label can't tell 4.56 from 4.6, as both show "4.6", so the stored value is compared
        // as well. The row count after it shows that a better run replaces the old record and adds
        // no second row.
        EXPECT_FLOAT_EQ(record->distance, c.kept);
        EXPECT_EQ(recordRows(), 1);
        engine::Director::shared().reset();
    }
}

TEST_F(ResultsTest, AWreckedTruckSetsTheRepairDeadlineAndBothButtonsLeadToTheMap) {
    for (const char* button : {"quitBtn", "playAgainBtn"}) {
        SCOPED_TRACE(button);
        // The same channel serves both rounds; without clearing it the second would find two
        // notifications.
        host->clear();
        store().setFloatForKey("health", 0);  // as the run wrote it
        GameState* state = finishedRun(1, 1, 0.2f, 5);
        state->health = 0;
        GameOverLayer* screen = settle(state);
        ASSERT_NE(screen, nullptr);
        // The deadline is an absolute time, the frozen clock plus 1200 seconds, whereas the
        // notification below gets the delay of 1200 itself.
        EXPECT_EQ(store().getIntegerForKey("damageTime", 0), static_cast<int>(kNow + 1200));
        auto scheduled = callsTo("scheduleNotification");
        ASSERT_EQ(scheduled.size(), 1u);
        EXPECT_EQ(scheduled[0].args, (std::vector<std::string>{
                                         "String:Your truck repairs are finished. Get back to driving!", "int:1200"}));
        stepFrames(60);
        tap(screen->findDescendantByName(button));
        stepFrames(30);
        EXPECT_NE(dynamic_cast<MapLayer*>(running()), nullptr);
        engine::Director::shared().reset();
    }
}

TEST_F(ResultsTest, PlayAgainTakesTheSameSessionAndTruckToThePrePlayScreen) {
    GameState* state = finishedRun(3, 8, 2.5f, 30);
    GameOverLayer* screen = settle(state);
    ASSERT_NE(screen, nullptr);
    // The fallback of -1 comes back only if the key was never written, so a run with an intact
    // truck sets no repair deadline.
    EXPECT_EQ(store().getIntegerForKey("damageTime", -1), -1);
    EXPECT_TRUE(callsTo("scheduleNotification").empty());
    stepFrames(60);
    ASSERT_NE(screen->getLoadingNode(), nullptr);
    EXPECT_FALSE(screen->getLoadingNode()->isVisible());
    tap(screen->findDescendantByName("playAgainBtn"));
    // Checked before a frame is stepped: the loading node has to be visible as a direct result of
    // the tap, ahead of the scene change.
    EXPECT_TRUE(screen->getLoadingNode()->isVisible());
    stepFrames(30);
    auto* prePlay = dynamic_cast<PrePlayLayer*>(running());
    ASSERT_NE(prePlay, nullptr);
    // It is the same object and not a copy, so the pointer kept here may still be read. The place
    // is retained while the results of the run go back to zero.
    EXPECT_EQ(prePlay->getGameState(), state);
    EXPECT_EQ(state->location, 3);
    EXPECT_EQ(state->distance, 0.0f);
    EXPECT_EQ(state->runCoins, 0);
}

// Play Again keeps the truck: the pre-play screen opens on the truck's own page,
// with the arrows of that page, and Play drives it.
TEST_F(ResultsTest, PlayAgainShowsAndDrivesTheSameTruck) {
    struct Case {
        int truck;
        int page;
        bool prevShown, nextShown;
    };
    store().setIntegerForKey("xplevel", 30);
    // Pages don't follow the truck numbers: truck 8 sits on page 2 and truck 10 on page 9. The
    // cases cover a middle page with both arrows, the last without a next one and the first
    // without a previous one.
    for (const Case& c : {Case{8, 2, true, true}, Case{10, 9, true, false}, Case{1, 0, false, true}}) {
        SCOPED_TRACE(c.truck);
        store().setBoolForKey("truck" + std::to_string(c.truck) + "_unlocked", true);
        GameOverLayer* screen = settle(finishedRun(2, c.truck, 1.5f, 12));
        ASSERT_NE(screen, nullptr);
        stepFrames(60);
        tap(screen->findDescendantByName("playAgainBtn"));
        stepFrames(60);
        auto* prePlay = dynamic_cast<PrePlayLayer*>(running());
        ASSERT_NE(prePlay, nullptr);
        CCPagingScrollView* pages = prePlay->getTruckScroll();
        EXPECT_EQ(pages->getCurrentPage(), c.page);
        // The page number alone could be right while the view still shows another page, so the
        // scroll position is compared too.
        EXPECT_FLOAT_EQ(pages->getContentOffset().y, pages->offsetForPage(c.page).y);
        EXPECT_EQ(pages->getPrevButton()->isVisible(), c.prevShown);
        EXPECT_EQ(pages->getNextButton()->isVisible(), c.nextShown);
        EXPECT_EQ(prePlay->getTruckUpgradeLayer()->getTruck(), c.truck);
        ASSERT_NE(prePlay->getGameState(), nullptr);
        EXPECT_EQ(prePlay->getGameState()->truckNumber, c.truck);
        ASSERT_TRUE(prePlay->getPlayButton()->isVisible());

        tap(prePlay->getPlayButton());
        stepFrames(60);
        auto* run = dynamic_cast<PlayLayer*>(running());
        ASSERT_NE(run, nullptr);
        // Fetched before the reset, because the layer can't be asked for it afterwards. The test
        // then owns the session and deletes it once the screens are gone.
        GameState* session = run->getGameState();
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->truckNumber, c.truck);
        EXPECT_EQ(session->location, 2);
        // A run that leaves the stage unfinished only forgets its session.
        engine::Director::shared().reset();
        delete session;
    }
}

TEST_F(ResultsTest, QuitEndsTheSessionOnTheMap) {
    GameOverLayer* screen = settle(finishedRun(1, 1, 0.2f, 5));
    ASSERT_NE(screen, nullptr);
    stepFrames(60);
    tap(screen->findDescendantByName("quitBtn"));
    stepFrames(30);
    EXPECT_NE(dynamic_cast<MapLayer*>(running()), nullptr);
}

// Esc (or the pad's B, the same "back") leaves the results as Quit does, through
// the desktop host's keys.
TEST_F(ResultsTest, TheWayBackQuitsToTheMap) {
    GameOverLayer* screen = settle(finishedRun(1, 1, 0.2f, 5));
    ASSERT_NE(screen, nullptr);
    stepFrames(60);
    HostInput input({});
    // A complete key stroke, press and release, goes through the host's input code, so the mapping
    // of "back" is tested together with the screen's reaction.
    input.pressKey("back");
    input.releaseKey("back");
    stepFrames(30);
    EXPECT_NE(dynamic_cast<MapLayer*>(running()), nullptr);
}

TEST_F(ResultsTest, TheScoreGoesOutOnlyWithALeaderboardIdentity) {
    // Both the name and the id must be present for a score to be sent. An earlier score of 0 marks
    // the submission as the first, and a different one as a later update.
    const struct {
        const char* username;
        const char* id;
        int reportedScore;
        bool sent;
        const char* first;
    } cases[] = {
        {"Dusty", "1700000000", 0, true, "boolean:true"},
        {"Dusty", "1700000000", 1, true, "boolean:false"},
        {"", "1700000000", 0, false, ""},
        {"Dusty", "", 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.username) + "/" + c.id + "/" + std::to_string(c.reportedScore));
        host->clear();
        store().setStringForKey("scoreoid_username", c.username);
        store().setStringForKey("scoreoid_id", c.id);
        store().setIntegerForKey("scoreoid_score", c.reportedScore);
        // Set anew for each case, since the settlement before it raised the points to 230;
        // otherwise the next total would be 260.
        store().setIntegerForKey("xp", 200);
        store().setIntegerForKey("xplevel", 2);
        auto* state = new GameState();
        state->location = 1;
        state->runCoins = 40;
        ASSERT_NE(settle(state), nullptr);
        auto sent = callsTo("submitScore");
        if (!c.sent) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            // Sent in this order: the id, the name, the 30 points of this run, the new total of
            // 230 and the flag for a first score.
            EXPECT_EQ(sent[0].args, (std::vector<std::string>{std::string("String:") + c.id,
                                                              std::string("String:") + c.username, "int:30",
                                                              "int:230", c.first}));
        }
        engine::Director::shared().reset();
    }
}

TEST_F(ResultsTest, TheDesktopLeaderboardReceivesTheNewTotal) {
    host.reset();  // the desktop stand-ins answer instead
    DesktopServices services(dataDir.path());
    DesktopChannel channel(services);
    // The channel that was installed before is remembered and put back at the end, as this one
    // lives on the stack of the test.
    HostChannel* previous = HostChannel::install(&channel);
    store().setStringForKey("scoreoid_username", "Dusty");
    store().setStringForKey("scoreoid_id", "1700000000");
    store().setIntegerForKey("xp", 200);
    auto* state = new GameState();
    state->location = 1;
    state->runCoins = 40;
    ASSERT_NE(settle(state), nullptr);
    stepFrames(2);
    // A second leaderboard object reads the file afresh, so the score must have been written and
    // not merely held in memory by the services.
    LocalLeaderboard board(dataDir.file(DesktopServices::kLeaderboardFile));
    EXPECT_EQ(board.scoreOf("Dusty"), std::optional<int>(230));
    // The screen goes before the channel is swapped back and the local services are destroyed, so
    // it never outlives what it may call.
    engine::Director::shared().reset();
    HostChannel::install(previous);
}

TEST_F(ResultsTest, WithoutADatabaseTheRunStillCountsAndShows) {
    // A directory where the database file should be: it cannot be made.
    DBUtil::purge();
    ASSERT_EQ(::mkdir(dataDir.file("ridgehaul.db").c_str(), 0700), 0);
    // Built by hand, as finishedRun would ask the missing database for missions.
    auto* state = new GameState();
    state->location = 4;
    state->distance = 3.21f;
    state->runCoins = 1234;
    GameOverLayer* screen = settle(state);
    ASSERT_NE(screen, nullptr);
    // With no stored record to compare against, the run counts as a new one and its own distance
    // is shown.
    EXPECT_TRUE(screen->isNewRecord());
    EXPECT_EQ(text(screen->getLabel("recordLabel")), "3.2");
    EXPECT_EQ(text(screen->getLabel("coinsLabel")), "1,234");
    // 1234 coins give 925.5 points, cut to 925: experience is kept in the settings store and
    // doesn't depend on the database.
    EXPECT_EQ(store().getIntegerForKey("xp", -1), 925);
}

} // namespace
