// Mission kinds, their completion rules and the display names.
#include <functional>
#include <memory>

#include "progress/Achievement.h"
#include "DBTest.h"
#include "progress/DBUtil.h"
#include "shell/GameState.h"

namespace {

// Gives the tests a mission list with the different kinds and reads missions by slug and truck.
// Each load builds a separate object from what is stored, so a test can change one object and
// compare it with a fresh copy.
class AchievementTest : public DBTest {
protected:
    void SetUp() override {
        DBTest::SetUp();
        useMissionList("missions_kinds.json");
        db = DBUtil::sharedInstance();
        ASSERT_NE(db, nullptr);
    }
    // The database hands over a raw pointer that the caller must free, so it is wrapped at once.
    // It can be null, so a test asserts that before using the fields.
    std::unique_ptr<Achievement> load(const std::string& slug, int truck = 1) {
        return std::unique_ptr<Achievement>(db->getAchievementBySlug(slug, truck));
    }
    // Borrowed from the singleton, so the fixture does not delete it.
    DBUtil* db = nullptr;
};

// Describes one run against one mission: run fills a new GameState, and completes tells whether
// the mission's rule should accept it.
struct RuleCase {
    const char* what;
    const char* slug;
    std::function<void(GameState&)> run;
    bool completes;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.what; }

// Each case uses truck 1, the default of load, and then looks at truck 2, because the same slug
// exists once for each truck and only the driven truck's mission may change.
class MissionRuleTest : public AchievementTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(MissionRuleTest, AppliesTheKindsRule) {
    const RuleCase& c = GetParam();
    std::unique_ptr<Achievement> mission = load(c.slug);
    ASSERT_NE(mission, nullptr);
    GameState state;
    c.run(state);
    // isComplete is more than a query: it also sets the flag on the object and writes it to the
    // database. The result, the object and a freshly loaded copy are therefore checked one after
    // another.
    EXPECT_EQ(mission->isComplete(&state), c.completes) << c.what;
    EXPECT_EQ(mission->complete, c.completes) << c.what;
    std::unique_ptr<Achievement> stored = load(c.slug);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->complete, c.completes) << c.what << " (stored)";
    // The same mission of another truck is untouched.
    EXPECT_FALSE(load(c.slug, 2)->complete);
}

// Distance and count kinds are met at the exact target: 2.0 miles completes where 1.99 does not,
// and 3 checkpoints complete where 2 do not. The kinds for used items look at their own flag
// alone, so nitrous and wrench together do not meet the doubler mission.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MissionRuleTest,
    ::testing::Values(
        RuleCase{"miles reached", "miles", [](GameState& s) { s.distance = 2.0f; }, true},
        RuleCase{"miles short", "miles", [](GameState& s) { s.distance = 1.99f; }, false},
        RuleCase{"Miles with a capital reached", "capital-miles", [](GameState& s) { s.distance = 2.5f; }, true},
        RuleCase{"Miles with a capital short", "capital-miles", [](GameState& s) { s.distance = 1.0f; }, false},
        RuleCase{"doubler used", "doubler", [](GameState& s) { s.usedDoubler = true; }, true},
        RuleCase{"doubler not used", "doubler", [](GameState& s) { s.usedNitrous = s.usedWrench = true; }, false},
        RuleCase{"wrench used", "wrench", [](GameState& s) { s.usedWrench = true; }, true},
        RuleCase{"wrench not used", "wrench", [](GameState& s) { s.usedDoubler = true; }, false},
        RuleCase{"nitrous used", "nitrous", [](GameState& s) { s.usedNitrous = true; }, true},
        RuleCase{"nitrous not used", "nitrous", [](GameState&) {}, false},
        RuleCase{"checkpoints reached", "checkpoints", [](GameState& s) { s.checkpointsPassed = 3; }, true},
        RuleCase{"checkpoints short", "checkpoints", [](GameState& s) { s.checkpointsPassed = 2; }, false},
        RuleCase{"cargo reached", "cargo", [](GameState& s) { s.cargoDelivered = 5; }, true},
        RuleCase{"cargo short", "cargo", [](GameState& s) { s.cargoDelivered = 3; }, false},
        RuleCase{"caught at 2.0", "cop",
                 [](GameState& s) {
                     // This kind needs two things at once: being caught, and a distance from 2.0
                     // to 2.5 with both ends included. 1.9 and 2.6 fail on distance, and 2.2
                     // without being caught fails too.
                     s.caughtByCop = true;
                     s.distance = 2.0f;
                 },
                 true},
        RuleCase{"caught at 2.5", "cop",
                 [](GameState& s) {
                     s.caughtByCop = true;
                     s.distance = 2.5f;
                 },
                 true},
        RuleCase{"caught at 2.6", "cop",
                 [](GameState& s) {
                     s.caughtByCop = true;
                     s.distance = 2.6f;
                 },
                 false},
        RuleCase{"caught at 1.9", "cop",
                 [](GameState& s) {
                     s.caughtByCop = true;
                     s.distance = 1.9f;
                 },
                 false},
        RuleCase{"not caught at 3", "cop", [](GameState& s) { s.distance = 3.0f; }, false},
        RuleCase{"not caught at 2.2", "cop", [](GameState& s) { s.distance = 2.2f; }, false},
        RuleCase{"unknown kind", "mystery",
                 [](GameState& s) {
                     // These values would meet every kind above except the cop one, so the false
                     // result comes from the unknown kind and not from a lack of progress.
                     s.distance = 100.0f;
                     s.caughtByCop = s.usedDoubler = s.usedNitrous = s.usedWrench = true;
                     s.checkpointsPassed = s.cargoDelivered = 100;
                 },
                 false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(AchievementTest, TotalMilesAddsEveryRunAndNeverShowsANegativeRemainder) {
    std::unique_ptr<Achievement> mission = load("totalmiles");
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(mission->getFormattedName(), "Drive 10 more miles in total");
    GameState state;

    state.distance = 4.0f;
    // Each call counts as one finished run and adds its distance to the stored progress. Calling
    // it twice for the same run would count those miles twice.
    EXPECT_FALSE(mission->isComplete(&state));
    state.distance = 5.0f;
    EXPECT_FALSE(mission->isComplete(&state));
    std::unique_ptr<Achievement> stored = load("totalmiles");
    EXPECT_FLOAT_EQ(stored->progress, 9.0f);
    EXPECT_FALSE(stored->complete);
    // The name shows what is left: 10 required minus 4 + 5 driven gives 1.
    EXPECT_EQ(stored->getFormattedName(), "Drive 1 more miles in total");

    state.distance = 2.0f;
    EXPECT_TRUE(mission->isComplete(&state));
    stored = load("totalmiles");
    // The surplus is kept: 9 + 2 is stored as 11 and not cut to 10. Only the shown remainder,
    // which would be -1, is held at 0.
    EXPECT_FLOAT_EQ(stored->progress, 11.0f);
    EXPECT_TRUE(stored->complete);
    EXPECT_EQ(stored->getFormattedName(), "Drive 0 more miles in total");
}

TEST_F(AchievementTest, CumulativeCountsAddCargoAndCheckpoints) {
    std::unique_ptr<Achievement> cargo = load("totalcargo");
    std::unique_ptr<Achievement> checkpoints = load("totalcheckpoints");
    ASSERT_NE(cargo, nullptr);
    ASSERT_NE(checkpoints, nullptr);
    GameState state;
    state.cargoDelivered = 6;
    state.checkpointsPassed = 3;
    EXPECT_FALSE(cargo->isComplete(&state));
    EXPECT_FALSE(checkpoints->isComplete(&state));
    EXPECT_FLOAT_EQ(load("totalcargo")->progress, 6.0f);
    EXPECT_FLOAT_EQ(load("totalcheckpoints")->progress, 3.0f);
    // The unchanged state is passed again to act as a second equal run. Cargo goes from 6 to 12
    // and checkpoints from 3 to 6, and now both are enough.
    EXPECT_TRUE(cargo->isComplete(&state));
    EXPECT_TRUE(checkpoints->isComplete(&state));
    EXPECT_TRUE(load("totalcargo")->complete);
    EXPECT_FLOAT_EQ(load("totalcheckpoints")->progress, 6.0f);
    EXPECT_EQ(load("totalcheckpoints")->getFormattedName(), "Pass 0 more checkpoints");
}

TEST_F(AchievementTest, SingleRunKindsStoreNothingWhenNotMet) {
    std::unique_ptr<Achievement> mission = load("miles");
    ASSERT_NE(mission, nullptr);
    mission->progress = 7.0f;  // a stray local change is not written by a failed test
    GameState state;
    state.distance = 0.5f;
    EXPECT_FALSE(mission->isComplete(&state));
    // The stored value is still 0, so a kind judged on one run saves nothing when it fails. The
    // total kinds differ, as they must save progress after a failed run too.
    EXPECT_FLOAT_EQ(load("miles")->progress, 0.0f);
}

// The number put into the name is required minus progress, and shown is the whole text expected
// from it.
struct NameCase {
    const char* name;
    float required;
    float progress;
    const char* shown;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class FormattedNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FormattedNameTest, UsesTheNameAsAFormatOnlyWhenItIsSafe) {
    // Built by hand and not loaded, because formatting needs only these three fields and no
    // database.
    Achievement a;
    a.name = GetParam().name;
    a.progressrequired = GetParam().required;
    a.progress = GetParam().progress;
    EXPECT_EQ(a.getFormattedName(), GetParam().shown) << GetParam().name;
}

// A name serves as a printf format only when it has exactly one plain floating-point conversion,
// such as %.0f, %5.1lf or %g; 5 required and 1.5 done then prints 3.5. Any other conversion would
// read an argument of the wrong type or one that was not passed, which is undefined behaviour, so
// the name comes back untouched. That is why %% shrinks to % beside a %.0f but stays double in
// "100%% done".
INSTANTIATE_TEST_SUITE_P(
    Names, FormattedNameTest,
    ::testing::Values(NameCase{"Drive 2 miles", 2, 0, "Drive 2 miles"},
                      NameCase{"Drive %.0f more miles in total", 10, 9, "Drive 1 more miles in total"},
                      NameCase{"Drive %.0f more miles in total", 10, 11, "Drive 0 more miles in total"},
                      NameCase{"Drive %.1f more miles", 5, 1.5f, "Drive 3.5 more miles"},
                      NameCase{"%.0f%% of the way to go", 100, 25, "75% of the way to go"},
                      NameCase{"%5.1lf left", 3, 1, "  2.0 left"},
                      NameCase{"%g left", 3, 0.5f, "2.5 left"},
                      NameCase{"100%% done", 1, 0, "100%% done"},
                      NameCase{"%s crashes", 1, 0, "%s crashes"},
                      NameCase{"%d more", 1, 0, "%d more"},
                      NameCase{"%.0f and %.0f", 1, 0, "%.0f and %.0f"},
                      NameCase{"%n oops", 1, 0, "%n oops"},
                      NameCase{"%*f wide", 1, 0, "%*f wide"},
                      NameCase{"%Lf long", 1, 0, "%Lf long"},
                      NameCase{"ends with %", 1, 0, "ends with %"}),
    [](const auto& info) { return "name" + std::to_string(info.index); });

TEST_F(AchievementTest, SaveWritesEveryField) {
    std::unique_ptr<Achievement> mission = load("cargo", 4);
    ASSERT_NE(mission, nullptr);
    mission->name = "Deliver lots";
    // 12.5 and 3.25 have exact binary forms, so a difference after reloading can't be blamed on
    // rounding.
    mission->progressrequired = 12.5f;
    mission->progress = 3.25f;
    mission->priority = 77;
    // The group name is another mission's slug and differs from this one's, so a save that mixed
    // up the two columns would show.
    mission->groupname = "totalcargo";
    mission->complete = true;
    mission->active = true;
    ASSERT_TRUE(mission->save());
    // Reading it back by the same slug and truck works because save leaves both unchanged; they
    // are what identifies the mission.
    std::unique_ptr<Achievement> stored = load("cargo", 4);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->slug, "cargo");
    EXPECT_EQ(stored->truck, 4);
    EXPECT_EQ(stored->name, "Deliver lots");
    EXPECT_FLOAT_EQ(stored->progressrequired, 12.5f);
    EXPECT_FLOAT_EQ(stored->progress, 3.25f);
    EXPECT_EQ(stored->priority, 77);
    EXPECT_EQ(stored->groupname, "totalcargo");
    EXPECT_TRUE(stored->complete);
    EXPECT_TRUE(stored->active);
}

} // namespace
