/*
 * Feeds hand-made touches to a TouchDispatcher and checks which delegates hear of them, and in
 * what order. The recording delegates append to one journal per test, so a single vector
 * comparison shows the calls made, their order and the calls left out. The later tests change the
 * set of delegates while a touch is down, where the dispatcher must neither ask a newcomer nor go
 * on calling one that has left.
 */
#include <gtest/gtest.h>

#include "engine/input/Touch.h"
#include "engine/input/TouchDelegate.h"
#include "engine/input/TouchDispatcher.h"

using namespace engine;

namespace {
// The journal is held by reference so that several recorders write into one sequence; it must
// outlive them. `accepts` is the fixed answer to a new touch: a recorder that answers false should
// hear no more of that touch.
struct Recorder : TargetedTouchDelegate {
    Recorder(std::vector<std::string>& j, std::string n, bool accept) : journal(j), name(std::move(n)), accepts(accept) {}
    bool onTouchBegan(Touch*) override {
        journal.push_back(name + " began");
        return accepts;
    }
    void onTouchMoved(Touch*) override { journal.push_back(name + " moved"); }
    void onTouchEnded(Touch*) override { journal.push_back(name + " ended"); }
    std::vector<std::string>& journal;
    std::string name;
    bool accepts;
};
struct SetRecorder : StandardTouchDelegate {
    explicit SetRecorder(std::vector<std::string>& j) : journal(j) {}
    void onTouchesBegan(const std::vector<Touch*>&) override { journal.push_back("standard began"); }
    void onTouchesEnded(const std::vector<Touch*>&) override { journal.push_back("standard ended"); }
    std::vector<std::string>& journal;
};
} // namespace

TEST(TouchDispatcher, LowerPrioritiesAreAskedFirstAndSwallowingKeepsTheWholeTouch) {
    std::vector<std::string> journal;
    TouchDispatcher d;
    Recorder menu(journal, "menu", true), overlay(journal, "overlay", true), raised(journal, "raised", false);
    SetRecorder standard(journal);
    // The priorities are added in falling order, so the expected sequence can't come from the
    // order of registration. -130 is asked first and refuses, -129 accepts and swallows, and so
    // neither -128 nor the standard delegate hears of the touch.
    d.addTargetedDelegate(&menu, -128, true);
    d.addTargetedDelegate(&overlay, -129, true);
    d.addTargetedDelegate(&raised, -130, true);
    d.addStandardDelegate(&standard, 0);
    d.touchBegan(1, {10, 10});
    d.touchMoved(1, {12, 10});
    d.touchEnded(1, {12, 10});
    EXPECT_EQ(journal, (std::vector<std::string>{"raised began", "overlay began", "overlay moved", "overlay ended"}));
}

TEST(TouchDispatcher, NonSwallowingDelegatesShareTheTouch) {
    std::vector<std::string> journal;
    TouchDispatcher d;
    Recorder a(journal, "a", true), b(journal, "b", true);
    SetRecorder standard(journal);
    // Neither delegate swallows, so both claim the touch and the standard delegate still gets it.
    // It comes last although its priority 0 is below b's 1: targeted delegates go before standard
    // ones.
    d.addTargetedDelegate(&a, 0, false);
    d.addTargetedDelegate(&b, 1, false);
    d.addStandardDelegate(&standard, 0);
    d.touchBegan(1, {0, 0});
    d.touchEnded(1, {0, 0});
    EXPECT_EQ(journal, (std::vector<std::string>{"a began", "b began", "standard began", "a ended", "b ended", "standard ended"}));
}

TEST(TouchDispatcher, ChangingPriorityReordersAndRemovalStopsDelivery) {
    std::vector<std::string> journal;
    TouchDispatcher d;
    Recorder a(journal, "a", true), b(journal, "b", true);
    d.addTargetedDelegate(&a, -128, true);
    d.addTargetedDelegate(&b, -100, true);
    // Moves b from behind a (-100 against -128) to in front of it. As b swallows, a stays out of
    // the journal until b is removed.
    d.setPriority(-130, &b);
    EXPECT_EQ(d.priorityOf(&b), -130);
    d.touchBegan(1, {0, 0});
    d.touchEnded(1, {0, 0});
    EXPECT_EQ(journal, (std::vector<std::string>{"b began", "b ended"}));
    journal.clear();
    d.removeDelegate(&b);
    EXPECT_FALSE(d.hasDelegate(&b));
    d.touchBegan(2, {0, 0});
    EXPECT_EQ(journal, (std::vector<std::string>{"a began"}));
}

TEST(TouchDispatcher, DelegatesAddedDuringATouchWaitForTheNextOne) {
    std::vector<std::string> journal;
    TouchDispatcher d;
    Recorder late(journal, "late", true);
    // Registers `late` from inside the dispatch itself. At -200 it sorts ahead of the adder, and
    // refusing the touch leaves it free for anyone who follows.
    struct Adder : TargetedTouchDelegate {
        TouchDispatcher* d;
        TargetedTouchDelegate* add;
        bool onTouchBegan(Touch*) override {
            d->addTargetedDelegate(add, -200, true);
            return false;
        }
    } adder;
    adder.d = &d;
    adder.add = &late;
    d.addTargetedDelegate(&adder, 0, true);
    d.touchBegan(1, {0, 0});
    EXPECT_TRUE(journal.empty());
    d.touchEnded(1, {0, 0});
    // Now `late` is asked first and swallows the touch, so the adder isn't reached and doesn't
    // register it a second time.
    d.touchBegan(2, {0, 0});
    EXPECT_EQ(journal, (std::vector<std::string>{"late began"}));
}

TEST(TouchDispatcher, RemovingTheHolderMidTouchEndsDeliveryToIt) {
    std::vector<std::string> journal;
    TouchDispatcher d;
    Recorder a(journal, "a", true);
    d.addTargetedDelegate(&a, 0, true);
    d.touchBegan(1, {0, 0});
    d.removeDelegate(&a);
    // Registering the same pointer again must not bring back its claim on touch 1, so no "a ended"
    // may follow.
    d.addTargetedDelegate(&a, 0, true);
    d.touchEnded(1, {0, 0});
    EXPECT_EQ(journal, (std::vector<std::string>{"a began"}));
}

namespace {
// A screen whose touch interface is not its first base, the way game screens are built.
struct Screen {
    // The virtual destructor and the field give this base a size, so the touch interface in
    // DrivingScreen lies at another address than the screen itself.
    virtual ~Screen() = default;
    int state = 0;
};
struct DrivingScreen : Screen, StandardTouchDelegate {
    explicit DrivingScreen(TouchDispatcher& d) : dispatcher(d) {}
    void onTouchesBegan(const std::vector<Touch*>&) override { ++began; }
    void onTouchesEnded(const std::vector<Touch*>&) override { ++ended; }
    void start() { dispatcher.addStandardDelegate(this, 0); }
    void stop() { dispatcher.removeDelegate(this); }
    TouchDispatcher& dispatcher;
    int began = 0, ended = 0;
};
} // namespace

TEST(TouchDispatcher, ADelegateRemovesItselfByItsOwnPointerWhateverItsBaseOrder) {
    TouchDispatcher d;
    DrivingScreen screen(d);
    screen.start();
    EXPECT_TRUE(d.hasDelegate(&screen));
    d.touchBegan(1, {5, 5});
    // Leaving the stage while the finger is still down.
    screen.stop();
    EXPECT_FALSE(d.hasDelegate(&screen));
    d.touchEnded(1, {5, 5});
    EXPECT_EQ(screen.began, 1);
    EXPECT_EQ(screen.ended, 0);
}
