#pragma once
// Command line and main loop of the game.
namespace app {
// Returns the process exit code: 0 after a normal end, 1 when the run could not start or
// finish (missing scene, unwritable data folder or dump), 2 for bad arguments.
int Run(int argc, char** argv);
}
