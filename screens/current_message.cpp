// Owner of the last message received.
#include "screens/current_message.h"

InputMessage currentMessage;
