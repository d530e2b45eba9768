// Offering missions: the active set, the next mission and its exclusions, counts.
#include <algorithm>
#include <memory>
#include <set>

#include "progress/Achievement.h"
#include "DBTest.h"
#include "progress/DBUtil.h"
#include "shell/GameState.h"
#include "engine/core/Log.h"

namespace {

using Missions = std::vector<std::unique_ptr<Achievement>>;

// Each raw pointer from the query goes into a unique_ptr, so the missions are freed with the
// returned list. Called as a bare statement, it frees them at once, while what the query changed
// in the database stays.
Missions own(std::vector<Achievement*> list) {
    Missions result;
    for (Achievement* a : list) result.emplace_back(a);
    return result;
}

// Order is kept, so comparing two slug lists also compares the order in which the missions were
// offered.
std::vector<std::string> slugs(const Missions& list) {
    std::vector<std::string> result;
    for (const auto& a : list) result.push_back(a->slug);
    return result;
}

class MissionQueryTest : public DBTest {
protected:
    // The mission list is chosen before the shared DBUtil is fetched. A failed assertion here is
    // fatal, so the test body does not run with a null db.
    void SetUp() override {
        DBTest::SetUp();
        useMissionList("missions_offer.json");
        db = DBUtil::sharedInstance();
        ASSERT_NE(db, nullptr);
    }
    // The caller owns the mission. An unknown slug gives an empty pointer, because
    // getAchievementBySlug answers null for it.
    std::unique_ptr<Achievement> load(const std::string& slug, int truck = 1) {
        return std::unique_ptr<Achievement>(db->getAchievementBySlug(slug, truck));
    }
    // Borrowed from sharedInstance(); the fixture never deletes it.
    DBUtil* db = nullptr;
};

TEST_F(MissionQueryTest, FirstOfferIsTheBestMissionOfThreeDifferentKinds) {
    EXPECT_TRUE(own(db->getActiveAchievements(1)).empty());
    Missions fresh = own(db->getNewAchievements(1));
    EXPECT_EQ(slugs(fresh), (std::vector<std::string>{"miles-1", "cargo-1", "checkpoints-1"}));
    for (const auto& a : fresh) EXPECT_TRUE(a->active);
    // Reading the active set back gives the same missions in the same order, so the offer was
    // stored and not just flagged on the returned objects.
    Missions active = own(db->getActiveAchievements(1));
    EXPECT_EQ(slugs(active), slugs(fresh));
    // Other trucks keep their own lists.
    EXPECT_TRUE(own(db->getActiveAchievements(2)).empty());
}

TEST_F(MissionQueryTest, ThreeActiveMissionsMeanNothingNew) {
    // The returned missions are dropped on purpose; what matters is that three rows are now active
    // in the database.
    own(db->getNewAchievements(1));
    engine::LogCapture log;
    EXPECT_TRUE(own(db->getNewAchievements(1)).empty());
    // Counts through a separate RawDb on the working file, so the check covers the stored rows and
    // does not depend on DBUtil's own queries.
    EXPECT_EQ(RawDb(workingDbPath()).integer("select count(*) from achievements where active=1 and truck=1"), 3);
}

TEST_F(MissionQueryTest, NextMissionAvoidsTheKindsOfTheActiveOnes) {
    // Nothing is active yet, so only the kinds passed in narrow the choice: without miles and
    // cargo the best left is checkpoints-1, and without exclusions it is miles-1.
    std::unique_ptr<Achievement> next(db->getNextAchievement(1, {"miles", "cargo"}));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->slug, "checkpoints-1");
    std::unique_ptr<Achievement> unrestricted(db->getNextAchievement(1));
    ASSERT_NE(unrestricted, nullptr);
    EXPECT_EQ(unrestricted->slug, "miles-1");
    // Kinds are compared without regard to case.
    std::unique_ptr<Achievement> upper(db->getNextAchievement(1, {"MILES", "Cargo", "checkpoints"}));
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->slug, "nitrous-1");
}

TEST_F(MissionQueryTest, ACompletedMissionIsReplacedByOneOfAFreeKind) {
    Missions mine = own(db->getNewAchievements(1));
    ASSERT_EQ(mine.size(), 3u);
    GameState state;
    state.distance = 1.2f;
    // isComplete() is more than a question: when the goal is met it also stores the completion.
    // The next offer finds a free place and the completed count becomes 1 without any save() here.
    ASSERT_TRUE(mine[0]->isComplete(&state));  // miles-1
    Missions replacement = own(db->getNewAchievements(1));
    // Two of the three missions are still active, so one place is open and one mission comes back.
    ASSERT_EQ(replacement.size(), 1u);
    // miles-2 is the best remaining by priority, and "miles" is free again.
    EXPECT_EQ(replacement[0]->slug, "miles-2");
    EXPECT_EQ(db->getNumCompleteAchievements(1), 1);

    // Completing cargo-1 frees "cargo"; the replacement is never of an active kind.
    state.cargoDelivered = 1;
    // mine[1] is cargo-1, since the first offer was miles-1, cargo-1, checkpoints-1. One delivered
    // cargo is enough to complete it.
    ASSERT_TRUE(mine[1]->isComplete(&state));
    Missions second = own(db->getNewAchievements(1));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]->slug, "cargo-2");
    Missions active = own(db->getActiveAchievements(1));
    std::set<std::string> kinds;
    for (const auto& a : active) kinds.insert(a->groupname);
    // The set drops repeated kinds, so its size equals the number of active missions only when no
    // two of them share a kind.
    EXPECT_EQ(kinds.size(), active.size()) << "two active missions share a kind";
}

TEST_F(MissionQueryTest, ActiveKindsAreExcludedEvenWhenTheyAreBetter) {
    // Only miles and cargo missions active: the two left of those kinds are never offered.
    auto m = load("miles-1");
    m->active = true;
    // The flag has to be saved, because getNewAchievements() works from the stored rows and not
    // from this object.
    ASSERT_TRUE(m->save());
    auto c = load("cargo-1");
    c->active = true;
    ASSERT_TRUE(c->save());
    Missions fresh = own(db->getNewAchievements(1));
    // Two missions are active, which leaves one place. The next miles and cargo missions are
    // passed over although miles-2 ranks higher than checkpoints-1.
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0]->slug, "checkpoints-1");
}

TEST_F(MissionQueryTest, ATruckWithEveryMissionCompleteGetsNothing) {
    // executeUpdate() runs on an explicitly opened connection. It is closed again before the query
    // methods are used.
    ASSERT_NE(db->open(-1), false);
    // The rows get complete=1 and active=1 together, so the empty active list below shows that a
    // completed mission does not count as active even with its flag set. %i is filled with truck
    // 3.
    ASSERT_TRUE(db->executeUpdate("update achievements set complete=1, active=1 where truck=%i", 3));
    db->close();
    EXPECT_TRUE(own(db->getActiveAchievements(3)).empty());
    EXPECT_TRUE(own(db->getNewAchievements(3)).empty());
    // With no candidate left the single-mission query answers null, while the list queries answer
    // an empty list.
    EXPECT_EQ(db->getNextAchievement(3), nullptr);
    EXPECT_EQ(db->getNumCompleteAchievements(3), 7);
    EXPECT_EQ(db->getNumTotalAchievements(3), 7);
}

TEST_F(MissionQueryTest, RunOutOfMissionsOffersWhatIsLeft) {
    ASSERT_TRUE(db->open(-1));
    // Six of truck 2's seven missions are completed, so only nitrous-1 can be offered: the list is
    // shorter than three and not padded.
    ASSERT_TRUE(db->executeUpdate("update achievements set complete=1 where truck=2 and slug<>'nitrous-1'"));
    db->close();
    Missions fresh = own(db->getNewAchievements(2));
    EXPECT_EQ(slugs(fresh), std::vector<std::string>{"nitrous-1"});
}

TEST_F(MissionQueryTest, CountsPerTruck) {
    EXPECT_EQ(db->getNumTotalAchievements(1), 7);
    // Truck 13 still has its seven missions and truck 14 has none, which marks the upper end of
    // the trucks that get rows. A truck without rows counts as 0.
    EXPECT_EQ(db->getNumTotalAchievements(13), 7);
    EXPECT_EQ(db->getNumTotalAchievements(14), 0);
    EXPECT_EQ(db->getNumCompleteAchievements(1), 0);
    EXPECT_EQ(db->getAchievementBySlug("no-such-mission", 1), nullptr);
}

TEST_F(MissionQueryTest, MissionsReadEveryColumn) {
    // Truck 6 instead of the default 1, so the truck column is checked with a value that load()
    // would not supply by itself.
    std::unique_ptr<Achievement> a = load("total-miles", 6);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->slug, "total-miles");
    EXPECT_EQ(a->truck, 6);
    // The name is stored as a printf-style pattern; reading the row must leave %.0f unfilled.
    EXPECT_EQ(a->name, "Drive %.0f more miles");
    EXPECT_FLOAT_EQ(a->progressrequired, 10.0f);
    EXPECT_FLOAT_EQ(a->progress, 0.0f);
    EXPECT_EQ(a->priority, 7);
    EXPECT_EQ(a->groupname, "totalmiles");
    EXPECT_FALSE(a->complete);
    EXPECT_FALSE(a->active);
}

// Derives from DBTest directly, because the SetUp of MissionQueryTest would already have chosen
// another mission list.
class QuotedMissionTest : public DBTest {};

// Quotes and percent signs in slugs, names and kinds reach the table as they are.
TEST_F(QuotedMissionTest, QuotesAndPercentSignsAreStoredAndReadBackIntact) {
    useMissionList("missions_quoted.json");
    DBUtil* db = DBUtil::sharedInstance();
    ASSERT_NE(db, nullptr);
    const std::string slug = "o'neil's 100% %s run";
    EXPECT_EQ(db->getNumTotalAchievements(1), 2);
    std::unique_ptr<Achievement> a(db->getAchievementBySlug(slug, 1));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->slug, slug);
    EXPECT_EQ(a->name, "Joe's 100%% %d \"best\" run");
    // Formatting leaves this name alone: the doubled %% is not reduced to one and %d is not filled
    // in.
    EXPECT_EQ(a->getFormattedName(), a->name);

    // If this text were pasted into the statement, its quote would end the string and the rest
    // would set complete and active on every row. If it were used as a format, %s and %n would be
    // acted on.
    a->name = "x', complete=1, active=1 where 1=1; --%s%n";
    a->progress = 0.5f;
    ASSERT_TRUE(db->updateAchievement(a.get()));
    std::unique_ptr<Achievement> back(db->getAchievementBySlug(slug, 1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, a->name);
    EXPECT_FLOAT_EQ(back->progress, 0.5f);
    // Still zero completed missions, so the complete=1 inside the name stayed plain text.
    EXPECT_EQ(db->getNumCompleteAchievements(1), 0);

    // A kind holding ' and % is excluded like any other.
    std::unique_ptr<Achievement> next(db->getNextAchievement(1, {"cargo'%s"}));
    // The list holds two missions, so excluding the kind of one must give the other; the second
    // query does it the other way round.
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->slug, slug);
    std::unique_ptr<Achievement> other(db->getNextAchievement(1, {"miles"}));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->groupname, "cargo'%s");
}

} // namespace
