// The entry function: seeds the random generator, opens the window, runs the screen loop.
#pragma once

// Returns 0 once the loop has ended and the window is closed.
int runProgram();
