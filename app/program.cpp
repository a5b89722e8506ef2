// placeholder
int runProgram() { return 0; }
