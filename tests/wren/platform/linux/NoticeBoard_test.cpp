/*
 * Exercises a board that calls handlers registered under a name, each tied to an owner pointer,
 * when that name is posted. Handlers append to a string, so one comparison checks both who ran and
 * in what order.
 */
#include "wren/platform/linux/NoticeBoard.h"

#include <gtest/gtest.h>

#include <string>

namespace wren::platform {
namespace {

TEST(NoticeBoard, HandlersHearTheirNameInOrderUntilRemoved) {
    NoticeBoard board;
    std::string heard;
    int a = 0, b = 0;
    board.observe("ping", &a, [&heard](void* object) { heard += "a" + std::to_string(*static_cast<int*>(object)); });
    board.observe("ping", &b, [&heard](void*) { heard += "b"; });
    board.observe("pong", &b, [&heard](void*) { heard += "B"; });
    int value = 7;
    board.post("ping", &value);
    board.post("pong");
    EXPECT_EQ(heard, "a7bB");
    EXPECT_EQ(board.observerCount("ping"), 2u);
    board.removeObserver(&b, "ping");
    board.post("ping", &value);
    board.post("pong");
    EXPECT_EQ(heard, "a7bBa7B");
    board.removeObserver(&b);
    EXPECT_EQ(board.observerCount("pong"), 0u);
}

// A handler that removes a later one during a post keeps it from being called.
TEST(NoticeBoard, AHandlerRemovedDuringAPostIsNotCalled) {
    NoticeBoard board;
    int first = 0, second = 0;
    std::string heard;
    board.observe("n", &first, [&](void*) {
        heard += "1";
        // Without a name, removal drops the owner's handlers, here while the post that would reach
        // it next is still running.
        board.removeObserver(&second);
        board.observe("n", &first, [&heard](void*) { heard += "+"; });
    });
    board.observe("n", &second, [&heard](void*) { heard += "2"; });
    board.post("n");
    EXPECT_EQ(heard, "1");
    board.post("n");
    // The second post runs the first handler again, then the "+" handler that the first post
    // added.
    EXPECT_EQ(heard, "11+");
}

}  // namespace
}  // namespace wren::platform
