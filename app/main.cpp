// The program's entry point.
#include "app/program.h"

int main() { return runProgram(); }
