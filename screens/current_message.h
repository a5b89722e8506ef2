// The last message received, which the screen loop and the screens share.
#pragma once

#include "platform.h"

// The last message received. Written, whole, by the screen loop and by both
// message loops of the game screen for every message they take; read by the
// setup screen, the button outline and the player's move. An empty message
// (InputMessage()) until the first arrives.
extern InputMessage currentMessage;
