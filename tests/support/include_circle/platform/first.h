// Half of a circle that the include-graph check must find.
#pragma once

#include "platform/parts/second.h"
