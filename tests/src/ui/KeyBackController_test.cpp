#include "src/ui/KeyBackController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "wren/base/Ref.h"

namespace {

// A window that notes its back action in a shared log.
struct Window : KeyBackListener {
    Window(std::string name, std::string& log) : name(std::move(name)), log(log) {}
    void onKeyBack() override {
        log += name;
        if (then) then();
    }
    std::string name;
    std::string& log;
    std::function<void()> then;
};

class KeyBackTest : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        while (!stack()->listeners().empty()) stack()->dropTop();
    }
    static KeyBackController* stack() { return KeyBackController::instance(); }
    std::string order() const {
        std::string out;
        for (KeyBackListener* l : stack()->listeners()) out += static_cast<Window*>(l)->name;
        return out;
    }

    std::string log;
    Window a{"A", log}, b{"B", log}, c{"C", log};
};

TEST_F(KeyBackTest, AddingTwiceKeepsOneEntry) {
    stack()->addListener(&a);
    stack()->addListener(&b);
    stack()->addListener(&a);
    EXPECT_EQ(order(), "AB") << "A keeps its place";
    stack()->removeListener(&b);
    stack()->back();
    EXPECT_EQ(log, "A");
    EXPECT_TRUE(stack()->listeners().empty());
}

// A window destroyed without taking itself off (a screen torn down with the scene under
// it) leaves the stack as if it had: the back key then reached freed memory.
TEST_F(KeyBackTest, AWindowThatGoesAwayLeavesTheStack) {
    stack()->addListener(&a);
    {
        Window gone{"G", log};
        stack()->addListener(&gone);
        stack()->addListener(&b);
    }
    EXPECT_EQ(order(), "AB");
    stack()->back();
    stack()->back();
    EXPECT_EQ(log, "BA");
}

TEST_F(KeyBackTest, BackClosesTheTopAndPopToBottomAllButTheFirst) {
    for (Window* w : {&a, &b, &c}) stack()->addListener(w);
    stack()->back();
    EXPECT_EQ(log, "C");
    EXPECT_EQ(order(), "AB");
    stack()->addListener(&c);
    log.clear();
    stack()->popToBottom();
    EXPECT_EQ(log, "CB");
    EXPECT_EQ(order(), "A");
}

TEST_F(KeyBackTest, RemoveKeepsTheOrderOfTheOthers) {
    for (Window* w : {&a, &b, &c}) stack()->addListener(w);
    stack()->removeListener(&b);
    EXPECT_EQ(order(), "AC");
    stack()->removeListener(&b);
    EXPECT_EQ(order(), "AC");
    stack()->dropTop();
    EXPECT_EQ(order(), "A");
    EXPECT_TRUE(log.empty());
}

TEST_F(KeyBackTest, EmptyOrSingleStacksDoNothing) {
    stack()->back();
    stack()->popToBottom();
    stack()->dropTop();
    stack()->addListener(&a);
    stack()->popToBottom();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(order(), "A");
}

// A back action is off the stack while it runs: one that removes itself finds nothing,
// one that opens another window leaves that window on top, and rounds fixed at the
// start of popToBottom find less to do when back actions take entries off.
TEST_F(KeyBackTest, BackActionsThatChangeTheStack) {
    c.then = [this] {
        stack()->removeListener(&c);
        stack()->addListener(&b);
    };
    stack()->addListener(&a);
    stack()->addListener(&c);
    stack()->back();
    EXPECT_EQ(order(), "AB");

    log.clear();
    b.then = [this] { stack()->dropTop(); };
    stack()->addListener(&c);
    c.then = nullptr;
    // A, B, C: three entries, two rounds; C, then B takes A away: nothing is left.
    stack()->popToBottom();
    EXPECT_EQ(log, "CB");
    EXPECT_TRUE(stack()->listeners().empty());
}

// A window that is an engine object may let go of itself in its back action; it lives
// until the action returns.
TEST_F(KeyBackTest, AWindowThatReleasesItselfLivesThroughItsAction) {
    struct Popup : wren::Ref, KeyBackListener {
        void onKeyBack() override {
            release();
            // Still here: the stack holds it for the call.
            name = "closed";
        }
        std::string name = "open";
    };
    auto* popup = new Popup();
    popup->retain();  // the test's own look at it afterwards
    stack()->addListener(popup);
    stack()->back();
    EXPECT_EQ(popup->name, "closed");
    EXPECT_EQ(popup->getReferenceCount(), 1u);
    popup->release();
}

}  // namespace
