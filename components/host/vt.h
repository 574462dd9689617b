// CVt: the window through which a program hosts the VT220 terminal control. Create makes the
// control by its class identifier through the object runtime, as a child of this window with
// the caller's window text, style, rectangle, parent and id, and connects its events to the
// caller's sink map. Every operation is one dispatch call by DISPID; a method that cannot be
// called (no control, call refused) gives FALSE, a property read the empty value.
#pragma once

#include "components/host/controlwnd.h"

#include <QString>
#include <optional>
#include <string>

namespace tidewire::host {

class CVt : public CControlWnd {
public:
    CVt() = default;

    // False when the control is not registered or cannot be created; the HRESULT is kept.
    bool Create(const char* windowName, DWORD style, const ControlRect& rect, QWidget* parent, UINT id,
                const CEventSinkMap* sinks = nullptr);

    void SetShowHelp(bool show);
    bool GetShowHelp();
    BOOL Initialize(const char* configName);
    BOOL VtFont(SHORT font);
    void SetWriteData(const char* text);
    std::string GetConfigurationName();
    BOOL ConfigureColor();
    BOOL SaveConfig(const char* configName);
    BOOL Destroy();
    void SetNumLockMode(bool on);
    bool GetNumLockMode();
    void SetShowScrollbars(bool on);
    bool GetShowScrollbars();
    void SetEnableClipboard(bool on);
    bool GetEnableClipboard();
    // The encoding of the configuration in use: utf-8 (true) or dec; the terminal follows at once.
    void SetUtf8(bool on);
    bool GetUtf8();
    // The terminal as VT220 output for a viewer who starts now, with every byte written so far
    // in it (see vt::Terminal::snapshot); empty before Initialize or when the call fails.
    std::string ScreenSnapshot(LONG historyLines);
    // The screen's cells as parsed so far (see screencells.h); empty before Initialize or when
    // the call fails.
    std::string ScreenCells();
    // The terminal's lines as text, trailing blanks removed, joined with '\n'; with `history`
    // the scroll-back's lines first, oldest first. Nothing when the call fails.
    std::optional<QString> ScreenText(bool history);
    // The bytes the terminal's keyboard sends for a key (a Qt key, Qt modifiers, the key's text),
    // as its own window would send them, but sent nowhere; empty for a key that sends nothing.
    std::string KeyBytes(LONG key, LONG modifiers, const std::u16string& text, bool autoRepeat);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    BOOL boolMethod(DISPID dispid, std::vector<com::Variant> args = {});
    void putBool(DISPID dispid, bool value);
    bool getBool(DISPID dispid);
};

}  // namespace tidewire::host
