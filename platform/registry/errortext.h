// Short texts for the registry's error codes, and the calling thread's text of its last failure.
#pragma once

#include "platform/base/wintypes.h"

#include <string>

namespace tidewire::registry {

// The text for a code the registry produces; null for codes it does not know.
const char* knownErrorText(LONG code);
// As knownErrorText, with a general text for unknown codes (never null).
const char* errorText(LONG code);

void setLastErrorText(const std::string& text);
const char* lastErrorText();

}  // namespace tidewire::registry
