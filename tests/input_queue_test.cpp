// The window backends' input queue: 63 messages in order, and what a full queue loses.
#include <gtest/gtest.h>

#include <vector>

#include "window/input_queue.h"

namespace {

InputMessage message(uint16_t kind, int16_t x) {
    InputMessage m;
    m.kind = kind;
    m.x = x;
    return m;
}

// Takes everything queued; the queue holds no more than its capacity.
std::vector<InputMessage> drain(int count) {
    std::vector<InputMessage> taken;
    for (int i = 0; i < count; ++i) taken.push_back(waitForMessage(kMessageMouse | kMessageKey));
    return taken;
}

TEST(InputQueue, FullQueueLosesAMotionButKeepsAClick) {
    for (int16_t i = 0; i < 70; ++i) queueMessage(message(WM_MOUSEMOVE, i));  // 0..62 kept
    queueMessage(message(WM_LBUTTONDOWN, 100));  // takes the place of motion 62
    queueMessage(message(WM_LBUTTONUP, 101));    // and of motion 61
    queueMessage(message(WM_MOUSEMOVE, 102));    // lost
    const std::vector<InputMessage> taken = drain(kInputQueueCapacity);
    for (int i = 0; i < 61; ++i) {
        EXPECT_EQ(taken[i].kind, WM_MOUSEMOVE) << i;
        EXPECT_EQ(taken[i].x, i) << "motions keep their order";
    }
    EXPECT_EQ(taken[61].kind, WM_LBUTTONDOWN);
    EXPECT_EQ(taken[62].kind, WM_LBUTTONUP);
}

TEST(InputQueue, AQueueFullOfClicksLosesTheNewest) {
    for (int16_t i = 0; i < kInputQueueCapacity; ++i) queueMessage(message(WM_LBUTTONDOWN, i));
    queueMessage(message(WM_KEYDOWN, 99));
    queueMessage(message(WM_MOUSEMOVE, 98));
    const std::vector<InputMessage> taken = drain(kInputQueueCapacity);
    for (int i = 0; i < kInputQueueCapacity; ++i) EXPECT_EQ(taken[i].x, i) << i;
    queueMessage(message(WM_MOUSEMOVE, 7));  // the queue is empty again: nothing else is left in it
    EXPECT_EQ(waitForMessage(kMessageMouse).x, 7);
}

TEST(InputQueue, OlderMessagesOfOtherKindsAreThrownAway) {
    queueMessage(message(WM_KEYDOWN, 1));
    queueMessage(message(WM_MOUSEMOVE, 2));
    queueMessage(message(WM_KEYUP, 3));
    EXPECT_EQ(waitForMessage(kMessageMouse).x, 2);
    EXPECT_EQ(waitForMessage(kMessageKey).x, 3);
}

}  // namespace
