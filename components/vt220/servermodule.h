// The in-process server around the terminal control: its identifiers, and the control's dispatch
// interface as a type of its own, answering to its IID as well as to IDispatch's.
#pragma once

#include "platform/com/interfaces.h"
#include "components/host/vtcontract.h"

namespace tidewire::vt220 {

using host::CLSID_VT220Ctrl;
inline constexpr const char* kProgId = host::kVt220ProgId;
// The control's type library, its dispatch interface and its event interface.
inline constexpr GUID LIBID_VT220 {0x1EBF4110, 0x6BC5, 0x4193, {0x89, 0x10, 0x32, 0xDD, 0x89, 0x45, 0x99, 0x66}};
inline constexpr IID DIID_DVT220 {0x00C4639A, 0xA06E, 0x4308, {0xB2, 0x5D, 0x57, 0xFB, 0x4F, 0x58, 0x07, 0x2B}};
inline constexpr IID DIID_DVT220Events {0x7CFD49AE, 0xAB28, 0x40A9, {0x80, 0xD6, 0x1E, 0x76, 0x21, 0x9C, 0x06, 0x65}};

// _DVT220: IDispatch's slots and nothing more (its members are reached by DISPID).
struct DVT220 : IDispatch {
protected:
    ~DVT220() = default;
};
constexpr bool isInterface(const DVT220*, REFIID riid) { return riid == DIID_DVT220 || riid == IID_IDispatch; }

}  // namespace tidewire::vt220
