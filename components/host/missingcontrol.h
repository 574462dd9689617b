// What a program says when a control it hosts is missing: the detail of its "Failed to create
// empty document." box names each control that cannot be had (not registered, or its library not
// loadable) and the command that registers it.
#pragma once

#include "components/host/sktcontract.h"
#include "components/host/vtcontract.h"

#include <QString>
#include <initializer_list>

namespace tidewire::host {

struct HostedClass {
    CLSID clsid;
    const char* progId;
    const char* library;  // the file name, beside the platform's own libraries
    const char* name;     // "terminal control"
};

inline constexpr HostedClass kTerminalClass {CLSID_VT220Ctrl, kVt220ProgId, "libvt220.so", "terminal control"};
inline constexpr HostedClass kSocketClass {CLSID_SocketCtrl, kSocketProgId, "libsocketctrl.so", "socket control"};

// One paragraph per control whose class object cannot be had, e.g. "The terminal control
// (DistinctVT220.VT220Ctrl) is not registered. Register it with:\ntidewire-regsvr
// /usr/lib/x86_64-linux-gnu/tidewire/libvt220.so"; empty when every control is there. Needs the
// object runtime on the calling thread.
QString missingControlsDetail(std::initializer_list<HostedClass> controls);

}  // namespace tidewire::host
