// The window backends' input queue and waitForMessage.
#include "input_queue.h"

#include <condition_variable>
#include <mutex>

namespace {

// Passes input from the threads that produce it to the one that waits, through a ring buffer; one
// mutex guards its slots, head and count.
std::mutex queueMutex;
std::condition_variable queueFilled;
InputMessage queue[kInputQueueCapacity];
int queueHead = 0;
int queueCount = 0;

bool passes(const InputMessage& message, int filter) {
    const bool isKey = message.kind == WM_KEYDOWN || message.kind == WM_KEYUP;
    return (filter & (isKey ? kMessageKey : kMessageMouse)) != 0;
}

}  // namespace

void queueMessage(const InputMessage& message) {
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        // A full queue drops the new message and keeps the older ones.
        if (queueCount == kInputQueueCapacity) return;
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
        // Releases the mutex while asleep, so queueMessage can get in; the count is then checked
        // again, so a wake-up with nothing queued does no harm.
        queueFilled.wait(lock);
    }
}
