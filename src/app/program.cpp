// Placeholder until start-up lands.
#include "app/program.h"

int RunProgram() { return 0; }
