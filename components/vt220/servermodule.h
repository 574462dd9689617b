// The in-process server around the terminal control: its identifiers and the counts of live
// objects and server locks that DllCanUnloadNow answers from.
#pragma once

#include "platform/com/classfactory.h"
#include "platform/com/guid.h"
#include "components/host/vtcontract.h"

namespace tidewire::vt220 {

using host::CLSID_VT220Ctrl;
inline constexpr const char* kProgId = host::kVt220ProgId;
// The control's type library, its dispatch interface and its event interface.
inline constexpr GUID LIBID_VT220 {0x1EBF4110, 0x6BC5, 0x4193, {0x89, 0x10, 0x32, 0xDD, 0x89, 0x45, 0x99, 0x66}};
inline constexpr IID DIID_DVT220 {0x00C4639A, 0xA06E, 0x4308, {0xB2, 0x5D, 0x57, 0xFB, 0x4F, 0x58, 0x07, 0x2B}};
inline constexpr IID DIID_DVT220Events {0x7CFD49AE, 0xAB28, 0x40A9, {0x80, 0xD6, 0x1E, 0x76, 0x21, 0x9C, 0x06, 0x65}};

// The library's own tag: its counts are no other component's.
struct ServerTag {};
using ServerModule = com::ModuleCounts<ServerTag>;

}  // namespace tidewire::vt220
