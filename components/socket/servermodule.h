// The in-process server around the socket control: its identifiers, and the control's dispatch
// interface as a type of its own, answering to its IID as well as to IDispatch's.
#pragma once

#include "platform/com/interfaces.h"
#include "components/host/sktcontract.h"

namespace tidewire::socketctrl {

using host::CLSID_SocketCtrl;
inline constexpr const char* kProgId = host::kSocketProgId;
// The control's type library, its dispatch interface and its event interface.
inline constexpr GUID LIBID_Socket {0x90A8065C, 0xEABB, 0x4ECA, {0x83, 0xB7, 0x02, 0xD3, 0x53, 0x5C, 0xD8, 0x0B}};
inline constexpr IID DIID_DSocket {0x7EDDA321, 0x5067, 0x4892, {0xA5, 0x75, 0x09, 0x6C, 0xFE, 0x79, 0x8A, 0xEC}};
inline constexpr IID DIID_DSocketEvents {0xC6566452, 0x081E, 0x4E36, {0xA4, 0x18, 0x68, 0xD3, 0x31, 0xE6, 0xCC, 0xD5}};

// _DSocket: IDispatch's slots and nothing more (its members are reached by DISPID).
struct DSocket : IDispatch {
protected:
    ~DSocket() = default;
};
constexpr bool isInterface(const DSocket*, REFIID riid) { return riid == DIID_DSocket || riid == IID_IDispatch; }

}  // namespace tidewire::socketctrl
