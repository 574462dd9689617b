// The terminal control's contract as both programs call it: its class identifier and ProgID,
// the DISPIDs of its operations and properties, and the DISPIDs of its events.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/interfaces.h"

namespace tidewire::host {

// {68F0E3C0-4145-11CF-847F-0000C0AB4CC4}
inline constexpr CLSID CLSID_VT220Ctrl {0x68F0E3C0, 0x4145, 0x11CF, {0x84, 0x7F, 0x00, 0x00, 0xC0, 0xAB, 0x4C, 0xC4}};
inline constexpr const char* kVt220ProgId = "DistinctVT220.VT220Ctrl";

enum VtDispid : DISPID {
    kDispConfigurationName = 3,  // get, string: the name last given to Initialize
    kDispShowHelp = 14,          // BOOL property: settings dialogs show a Help button
    kDispWriteData = 16,         // put, string: host output (ends at its first NUL)
    kDispInitialize = 22,        // (name) BOOL
    kDispDestroy = 26,           // () BOOL
    kDispSaveConfig = 30,        // (name) BOOL
    kDispConfigureColor = 33,    // () BOOL
    kDispVtFont = 35,            // (short 0..7) BOOL
    kDispNumLockMode = 40,       // BOOL property: Num Lock when the configuration leaves it "not set"
    kDispShowScrollbars = 41,    // BOOL property: scroll bars allowed
    kDispEnableClipboard = 42,   // BOOL property: clipboard allowed
    kDispUtf8 = 43,              // BOOL property: the configuration's encoding is utf-8 (else dec)
    kDispScreenSnapshot = 44,    // (long history lines) string: the screen as VT220 output, empty when not running
    kDispScreenCells = 45,       // () string: the screen's cells (screencells.h), empty when not running
    kDispScreenText = 46,        // (BOOL with history) string: the screen's text (and the history's before it)
    kDispKeyBytes = 47,          // (long Qt key, long Qt modifiers, string text, BOOL repeat) string: what
                                 // the terminal's keyboard sends for that key, sent nowhere
};

enum VtEventDispid : DISPID {
    kEventOnData = 3,   // (BSTR*): bytes towards the host
    kEventOnError = 4,  // (short*): the control's own fault code
};

// OnError codes.
inline constexpr SHORT kVtErrorPrinterUnavailable = 1;

}  // namespace tidewire::host
