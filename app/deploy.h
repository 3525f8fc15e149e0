// Deployment of the engine library beside the program.
#pragma once

#include <string>

namespace app {

// The directory that holds the executable, without a trailing separator
// ("C:" for a program in the root of drive C).
std::string RunDirectory();

// The engine file: the run directory and "/node.dll".
std::string EngineFilePath();

// Writes EngineImage to the engine file when nothing exists there. The image
// goes to a temporary file beside it first and is moved into place only when
// complete, so a failed write never leaves a partial library behind; an
// existing file is never overwritten. A write that fails is not reported: the
// first engine call then finds no engine library.
void DeployEngine();

}  // namespace app
