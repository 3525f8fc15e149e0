// The stand-in engine's exports, declared from the one description of the
// engine's interface: a definition whose signature drifts fails to compile.
#pragma once

#include "engine/engine_interface.h"

#define X(result, name, params, args) extern "C" __declspec(dllexport) result name params;
ENGINE_FUNCTIONS(X)
#undef X
