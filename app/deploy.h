// Deployment of the engine library beside the program.
//
// Paths are UTF-16 from end to end (the module name, the existence test, the
// temporary file and its move), so a run directory whose name the system's
// ANSI code page cannot spell works as well as any other.
#pragma once

#include <string>

namespace app {

// The directory that holds the executable, without a trailing separator
// ("C:" for a program in the root of drive C).
std::wstring RunDirectory();

// The engine file: the run directory and "/node.dll".
std::wstring EngineFilePath();

// Writes EngineImage to the engine file when nothing exists there. The image
// goes to a temporary file beside it first and is moved into place only when
// complete, so a failed write never leaves a partial library behind; an
// existing file is never overwritten. A temporary file that a run killed while
// writing left behind is removed first. A write that fails is not reported:
// the first engine call then finds no engine library.
void DeployEngine();

}  // namespace app
