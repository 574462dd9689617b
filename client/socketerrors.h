// The box texts of the socket control's OnError codes 1 to 34.
#pragma once

#include "platform/base/wintypes.h"

// The text for `code`; null for a code without one (25, and anything outside 1 to 34).
const char* socketErrorText(SHORT code);
