// The window backends' input queue and waitForMessage.
#include "window/input_queue.h"

#include <condition_variable>
#include <mutex>

#include "window/input_message.h"

namespace {

std::mutex queueMutex;
std::condition_variable queueFilled;
InputMessage queue[kInputQueueCapacity];
int queueHead = 0;
int queueCount = 0;
KeyTaken keyTaken = nullptr;
// Messages the keyboard layer made, handed out before the queue's.
InputMessage made[3];
int madeCount = 0, madeNext = 0;
// The position of the layer's last click, for key messages taken after it
// until the next mouse message.
bool clickPlaceHeld = false;
int16_t clickX = 0, clickY = 0;
// The last mouse message handed out.
InputMessage lastMouse;

// A full queue loses a motion, but any other message (a press, a release, a
// wheel notch, a key) takes the place of the newest motion held, which is lost
// instead; the rest keep their order. A lost motion is made good by the next
// one, the others are not. False when nothing can go.
bool makeRoomFor(const InputMessage& message) {
    if (message.kind == WM_MOUSEMOVE) return false;
    int k = queueCount - 1;
    while (k >= 0 && queue[(queueHead + k) % kInputQueueCapacity].kind != WM_MOUSEMOVE) --k;
    if (k < 0) return false;
    for (; k + 1 < queueCount; ++k)
        queue[(queueHead + k) % kInputQueueCapacity] = queue[(queueHead + k + 1) % kInputQueueCapacity];
    --queueCount;
    return true;
}

}  // namespace

void queueMessage(const InputMessage& message) {
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (queueCount == kInputQueueCapacity && !makeRoomFor(message)) return;
        queue[(queueHead + queueCount) % kInputQueueCapacity] = message;
        ++queueCount;
    }
    queueFilled.notify_one();
}

void queueNudge() {
    InputMessage motion;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        motion = lastMouse;
    }
    motion.kind = WM_MOUSEMOVE;
    motion.leftButton = motion.middleButton = motion.rightButton = false;
    motion.wheel = 0;
    queueMessage(motion);
}

void setKeyTaken(KeyTaken hook) {
    std::lock_guard<std::mutex> lock(queueMutex);
    keyTaken = hook;
}

InputMessage waitForMessage(int filter) {
    std::unique_lock<std::mutex> lock(queueMutex);
    for (;;) {
        while (madeNext < madeCount) {
            const InputMessage message = made[madeNext++];
            if (!passes(message, filter)) continue;
            lastMouse = message;
            return message;
        }
        while (queueCount > 0) {
            InputMessage message = queue[queueHead];
            queueHead = (queueHead + 1) % kInputQueueCapacity;
            --queueCount;
            if (!passes(message, filter)) continue;  // older ones of other kinds are gone
            const bool isKey = message.kind == WM_KEYDOWN || message.kind == WM_KEYUP;
            if (!isKey) {
                clickPlaceHeld = false;
                lastMouse = message;
                return message;
            }
            if (clickPlaceHeld) {
                message.x = clickX;
                message.y = clickY;
            }
            if (keyTaken != nullptr) {
                const KeyTaken hook = keyTaken;
                lock.unlock();
                InputMessage after[3];
                const int count = hook(message, after);
                lock.lock();
                madeNext = madeCount = 0;
                for (int k = 0; k < count && k < 3; ++k) made[madeCount++] = after[k];
                if (madeCount > 0) {
                    clickPlaceHeld = true;
                    clickX = made[madeCount - 1].x;
                    clickY = made[madeCount - 1].y;
                }
            }
            return message;
        }
        queueFilled.wait(lock);
    }
}
