// The program from start-up to shut-down; returns the exit code.
#pragma once

int RunProgram();
