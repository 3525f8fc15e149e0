// qlookup: a one-window browser shell for one question-lookup web site.
#include "app/application.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return app::RunProgram(instance); }
