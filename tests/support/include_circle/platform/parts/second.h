// The other half: a part that includes a header which includes it.
#pragma once

#include "platform/first.h"
