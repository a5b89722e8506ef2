// Owner of the last message received.
#include "screens/settings.h"

InputMessage currentMessage;
