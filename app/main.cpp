// qlookup: a one-window browser shell for one question-lookup web site.
#include <cstdlib>

#include "app/application.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return app::RunProgram(instance); }

// An exception that nothing catches ends the program at once. The runtime's
// own handler would first write the exception's type, demangled, to a console
// that a window program does not have, and brings a demangler of 46 KB for it.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
