// The library's self-registration (registration.cpp): ProgIDs, CLSID tree, type library keys.
#pragma once

#include "platform/com/hresult.h"

namespace bkregedit {

HRESULT registerServer();
HRESULT unregisterServer();

}  // namespace bkregedit
