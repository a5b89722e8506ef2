// The window backends' input queue: filled by the window thread, emptied by waitForMessage.
#pragma once

#include "platform.h"

// At most this many messages are held, in order of arrival.
constexpr int kInputQueueCapacity = 63;

// Called by the window thread; a message that arrives while the queue is full is lost.
void queueMessage(const InputMessage& message);

// waitForMessage (platform.h) is defined with the queue: it blocks on it
// without a time-out and throws away older messages of other kinds.
