// The window backends' input queue: filled by the window thread, emptied by waitForMessage.
#pragma once

#include "platform.h"

// At most this many messages are held, in order of arrival.
constexpr int kInputQueueCapacity = 63;

// Called by the window thread; a message that arrives while the queue is full is lost.
void queueMessage(const InputMessage& message);

// The keyboard layer of a desktop window (desktop_focus.h): called on the
// game thread for each key message waitForMessage takes, once every message
// before it has been handled, so that the key acts on the screen the game
// shows by then. It may write up to three messages into after (a click) and
// return how many: they come next, before anything queued, and key messages
// after them carry their position until a mouse message comes.
using KeyTaken = int (*)(const InputMessage& key, InputMessage* after);
void setKeyTaken(KeyTaken hook);

// Game thread: queues one motion where the last mouse message waitForMessage
// handed out was, with no button held (desktop_focus.h: FollowResult::nudge).
void queueNudge();

// waitForMessage (platform.h) is defined with the queue: it blocks on it
// without a time-out and throws away older messages of other kinds.
