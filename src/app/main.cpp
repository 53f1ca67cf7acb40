#include "app/ProgramMain.h"
#include "app/WindowProgram.h"

// The program without the window's libraries: headless runs play here, a window is the window
// program's (WindowMain.cpp), started in this process's place.
int main(int argc, char** argv) {
    return app::ProgramMain(argc, argv,
                            [argv](const app::Options&, const std::filesystem::path&, bool) {
                                return app::ExecWindowProgram(argv);
                            });
}
