// Preprocessed into the engine library's export list (cmake/engine_exports.cmake):
// every function of the engine's interface, by name, after the marker.
#include "engine/engine_interface.h"

#define X(result, name, params, args) name
ENGINE_EXPORTS_FOLLOW
ENGINE_FUNCTIONS(X)
