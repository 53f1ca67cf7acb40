#include "app/ProgramMain.h"
#include "app/WindowedGame.h"

// The window's program: the same command line as the headless one, with the desktop window,
// its renderer and its sound linked in.
int main(int argc, char** argv) {
    return app::ProgramMain(argc, argv, app::RunWindowed);
}
