// wronghouse: the game's executable. It opens a window, or with --headless runs without one: a
// fixed frame time, scripted input, a number of frames or seconds, and optionally the
// live scene written out at the end.
#include "app/Runner.h"

int main(int argc, char** argv) { return app::Run(argc, argv); }
