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

InputMessage waitForMessage(int filter) {
    std::unique_lock<std::mutex> lock(queueMutex);
    for (;;) {
        while (queueCount > 0) {
            const InputMessage message = queue[queueHead];
            queueHead = (queueHead + 1) % kInputQueueCapacity;
            --queueCount;
            if (passes(message, filter)) return message;  // older ones of other kinds are gone
        }
        queueFilled.wait(lock);
    }
}
