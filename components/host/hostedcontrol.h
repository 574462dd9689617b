// IHostedControl: how a host gives an in-process control its window and its event sink. The
// host creates the control by class identifier, asks it for this interface, calls Create with
// the parent widget, window text, style, rectangle and child id, and Advise with the IDispatch
// that receives the control's events (Invoke with the event's DISPID). Advise(nullptr) detaches
// the sink; a control fires nothing after that.
#pragma once

#include "platform/com/interfaces.h"

class QWidget;

#ifndef WS_CHILD
#define WS_CHILD 0x40000000u
#endif
#ifndef WS_VISIBLE
#define WS_VISIBLE 0x10000000u
#endif

struct ControlRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// {B7E61A52-3C0D-4B8E-9A41-6D2F0C7E5A10}
inline constexpr IID IID_IHostedControl {0xB7E61A52, 0x3C0D, 0x4B8E,
                                         {0x9A, 0x41, 0x6D, 0x2F, 0x0C, 0x7E, 0x5A, 0x10}};

struct IHostedControl : IUnknown {
    // Creates the control's widget as a child of `parent` at `rect`, shown when the style has
    // WS_VISIBLE. E_UNEXPECTED when the control already has its window.
    virtual HRESULT Create(QWidget* parent, const char* windowText, DWORD style,
                           const ControlRect& rect, UINT childId) = 0;
    virtual HRESULT Advise(IDispatch* sink) = 0;
    // The control's widget (null before Create); the host lays it out, it stays the control's.
    virtual QWidget* Widget() = 0;

protected:
    ~IHostedControl() = default;
};
constexpr bool isInterface(const IHostedControl*, REFIID riid) { return riid == IID_IHostedControl; }
