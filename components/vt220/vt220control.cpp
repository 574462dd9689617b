// The terminal control's operations, its dispatch table and its event delivery.
#include "components/vt220/vt220control.h"

#include "components/host/screencells.h"
#include "components/vt220/colordialog.h"
#include "components/vt220/keymap.h"
#include "components/vt220/keytranslate.h"
#include "components/vt220/screentext.h"
#include "components/vt220/vtfonts.h"

#include "platform/com/bstr.h"
#include "platform/framework/messagebox.h"

#include <algorithm>

namespace tidewire::vt220 {

namespace {

VARIANT_BOOL variantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

VT220Control& control(void* self) { return *static_cast<VT220Control*>(self); }

// A method of the table returning BOOL, run under the call guard.
template <class F>
HRESULT boolMethod(void* self, com::DispatchCall& call, F&& body)
{
    return control(self).guarded([&] {
        call.result().vt = VT_BOOL;
        call.result().boolVal = variantBool(body(control(self)));
    });
}

HRESULT boolProperty(void* self, com::DispatchCall& call, bool value)
{
    return control(self).guarded([&] {
        call.result().vt = VT_BOOL;
        call.result().boolVal = variantBool(value);
    });
}

QColor toQColor(Rgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

}  // namespace

VT220Control::VT220Control()
    : m_terminal(std::make_unique<vt::Terminal>()), m_parsedWakeup([this] { parsedElsewhere(); }), m_feed(*m_terminal)
{
    // Events only once every member is built: the terminal reports from its constructor on.
    m_terminal->setEvents(static_cast<vt::TerminalEvents*>(this));
    m_feed.setParsedHandler([this] { postDelivery(); });
}

VT220Control::~VT220Control()
{
    delete m_widget.data();
    m_feed.stop();  // the library may be unloaded once the object is counted out
}

HRESULT VT220Control::Create(QWidget* parent, const char* windowText, DWORD style, const ControlRect& rect,
                             UINT childId)
{
    if (m_widget)
        return E_UNEXPECTED;
    m_widget = new VtWidget(m_feed, parent);
    m_widget->setWindowTitle(QString::fromLatin1(windowText ? windowText : ""));
    m_widget->setObjectName(QStringLiteral("control%1").arg(childId));
    m_widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    m_widget->setInputHandler([this] { deliverEvents(); });
    m_widget->setFrameHandler([this] { m_frameComing.store(false); });
    applyConfig();
    m_widget->setVisible((style & WS_VISIBLE) != 0);
    return S_OK;
}

HRESULT VT220Control::Advise(IDispatch* sink)
{
    m_sink = com::ComPtr<IDispatch>(sink);
    return S_OK;
}

QWidget* VT220Control::Widget() { return m_widget.data(); }

bool VT220Control::initialize(const std::string& name)
{
    m_hostPrintAnswer.reset();  // a new connection: its host printing is asked about anew
    if (m_running)
        return true;
    m_config = loadConfig(name);
    m_configName = name;
    {
        const auto terminal = m_feed.access();
        terminal->setSettings(terminalSettings(m_config));
        terminal->hardReset();
    }
    applyConfig();
    m_running = true;
    return true;
}

// The caller (the server's serial pass, the client's receive handler) may be running inside one
// of our dialogs' event loops: what it writes is parsed now and its events wait for the dialog's
// call to end, instead of the write being refused and lost.
HRESULT VT220Control::putWriteData(std::string text)
{
    if (m_inCall && m_dialogs > 0) {
        writeData(std::move(text));
        return S_OK;
    }
    return guarded([&] { writeData(std::move(text)); });
}

void VT220Control::writeData(std::string text)
{
    if (!m_running || text.empty())
        return;
    // Queued for the feed's thread, the screen changes later: parsedElsewhere() follows.
    if (m_feed.take(std::move(text)) && m_widget)
        m_widget->screenChanged();
}

// Taken with everything written so far parsed, under the terminal's lock: the caller's next write
// is the first byte after the snapshot.
std::string VT220Control::screenSnapshot(int historyLines)
{
    if (!m_running)
        return {};
    return m_feed.access()->snapshot(std::max(historyLines, 0));
}

namespace {

ScreenColor screenColor(Rgb rgb) { return {rgb.red, rgb.green, rgb.blue}; }

}  // namespace

// Copied as far as parsed, under the terminal's lock and for no longer than the copy: a watcher
// never parses on the caller's thread, and the writer waits at most for one screen's copy.
std::string VT220Control::screenCells()
{
    if (!m_running)
        return {};
    ScreenCells cells;
    cells.foreground = screenColor(m_config.foreColor);
    cells.background = screenColor(m_config.backColor);
    cells.bold = screenColor(m_config.boldColor);
    {
        TerminalFeed::Access terminal = m_feed.current();
        const vt::Screen& screen = terminal->screen();
        const vt::Cursor cursor = terminal->cursor();
        cells.cols = screen.cols();
        cells.cursorRow = std::min(cursor.row, screen.rows() - 1);
        cells.cursorCol = std::min(cursor.col, screen.cols() - 1);  // a pending wrap sits past the edge
        cells.cursorVisible = cursor.visible;
        cells.reverseScreen = terminal->modes().reverseScreen;
        cells.lines.resize(static_cast<std::size_t>(screen.rows()));
        for (int row = 0; row < screen.rows(); ++row) {
            const vt::LineView line = screen.line(row);
            ScreenLine& out = cells.lines[static_cast<std::size_t>(row)];
            out.kind = static_cast<ScreenLineKind>(line.attr);
            out.cells.resize(static_cast<std::size_t>(line.cols));
            for (int col = 0; col < line.cols; ++col) {
                const std::u32string_view marks = line.marks(col);
                out.cells[static_cast<std::size_t>(col)] = {line[col].ch, line[col].attrs,
                                                            static_cast<ScreenCellWidth>(line[col].width),
                                                            std::u32string(marks)};
            }
        }
    }
    return encodeScreenCells(cells);
}

// Kept after Destroy: the last connection's screen stays in the window, and a watcher may keep it.
QString VT220Control::screenText(bool withHistory)
{
    const TerminalFeed::Access terminal = m_feed.access();
    return withHistory ? historyText(terminal->screen()) : vt220::screenText(terminal->screen());
}

// As the window's own keys are read (key definitions, layouts, Num Lock, the terminal's modes),
// under the terminal's lock, with the bytes kept instead of sent.
std::string VT220Control::keyBytes(int key, int modifiers, const QString& text, bool autoRepeat)
{
    if (!m_running || !m_widget)
        return {};
    const KeyAction action = translateKey({key, Qt::KeyboardModifiers(modifiers), text, autoRepeat}, m_widget->keyMap());
    return keyActionBytes(*m_feed.access(), action, m_widget->numLock());
}

bool VT220Control::vtFont(int number)
{
    if (!applyFontNumber(m_config, number))
        return false;
    applyConfig();
    return true;
}

bool VT220Control::configureColor()
{
    if (!m_running)
        return false;
    ColorChoice initial {m_config.foreColor, m_config.backColor, m_config.boldColor};
    std::optional<ColorChoice> chosen =
        inDialog([&] { return runColorDialog(initial, showHelp, m_widget ? m_widget->window() : nullptr); });
    if (chosen) {
        m_config.foreColor = chosen->fore;
        m_config.backColor = chosen->back;
        m_config.boldColor = chosen->bold;
        applyConfig();
    }
    return true;
}

bool VT220Control::saveConfig(const std::string& name)
{
    std::string error;
    switch (vt220::saveConfig(name, m_config, &error)) {
    case SaveResult::Saved: return true;
    case SaveResult::InvalidName:
        inDialog([] {
            return tidewire::messageBox(QStringLiteral("Invalid configuration name."),
                                        QStringLiteral("Save Configuration"), MB_OK | MB_ICONWARNING);
        });
        return false;
    case SaveResult::FileError: break;
    }
    return false;
}

bool VT220Control::destroy()
{
    if (m_running) {
        m_feed.drain();  // what is still queued reaches the printer first
        deliverPrinted();
        // The connection is over: host printing nobody allowed for it is not printed.
        m_printing.clear();
        m_printer.finishJob();
    }
    m_running = false;
    return true;
}

void VT220Control::setNumLockMode(bool on)
{
    m_numLockMode = on;
    applyConfig();
}

void VT220Control::setShowScrollbars(bool on)
{
    m_showScrollbars = on;
    applyConfig();
}

void VT220Control::setEnableClipboard(bool on)
{
    m_enableClipboard = on;
    applyConfig();
}

void VT220Control::setUtf8(bool on)
{
    m_config.encoding = on ? vt::Encoding::Utf8 : vt::Encoding::Dec;
    if (!m_running)
        return;
    // Only the encoding changes: the terminal keeps its size, modes and screen.
    const auto terminal = m_feed.access();
    vt::Settings settings = terminal->settings();
    settings.encoding = m_config.encoding;
    terminal->setSettings(settings);
}

// Puts the configuration's look and input settings into the widget and the printer.
void VT220Control::applyConfig()
{
    m_feed.drain();  // the old printer takes what came for it
    deliverPrinted();
    m_printer.setPrinter(m_config.printer);
    m_printerStatus.store(m_printer.status());
    if (!m_widget)
        return;
    Appearance look;
    look.fore = toQColor(m_config.foreColor);
    look.back = toQColor(m_config.backColor);
    look.bold = toQColor(m_config.boldColor);
    look.inverse = false;  // the emulator's DECSCNM starts from the configured inverse video
    look.font = terminalFont(m_config.font, m_config.fontSize, m_config.customFont);
    look.scrollBars = m_config.scrollBars && m_showScrollbars;
    look.clipboard = m_config.clipboard && m_enableClipboard;
    m_widget->setAppearance(look);
    m_widget->setKeyMap(m_config.keymap.empty() ? KeyMap() : KeyMap::load(m_config.keymap));
    bool numLock = m_config.numLock == NumLock::NotSet ? m_numLockMode : m_config.numLock == NumLock::Lock;
    m_widget->setNumLock(numLock);
}

// The emulator's events run where it parses, under the terminal's lock: they only take note, under
// the events' own lock, which deliverEvents() takes without waiting for a parse.
void VT220Control::sendToHost(std::string_view bytes)
{
    std::lock_guard lock(m_eventsLock);
    m_events.toHost.append(bytes);
}

void VT220Control::bell()
{
    std::lock_guard lock(m_eventsLock);
    ++m_events.bells;
    m_events.bellMode = m_terminal->settings().bell;
}

// The printer's job, its idle timer and its spooler process live on the GUI thread: the bytes wait
// with the other events and deliverPrinted() prints them there, in order, raising the error
// the emulator would have raised when they cannot be printed.
bool VT220Control::print(std::string_view bytes) { return notePrinted(false, bytes); }

bool VT220Control::printFromHost(std::string_view bytes) { return notePrinted(true, bytes); }

bool VT220Control::notePrinted(bool fromHost, std::string_view bytes)
{
    std::lock_guard lock(m_eventsLock);
    if (m_events.printed.empty() || m_events.printed.back().fromHost != fromHost)
        m_events.printed.push_back({fromHost, {}});
    m_events.printed.back().bytes.append(bytes);
    return true;
}

vt::PrinterStatus VT220Control::printerStatus() { return m_printerStatus.load(); }

// Prints what waits, in order, up to host printing whose answer is still to come.
void VT220Control::deliverPrinted()
{
    {
        std::lock_guard lock(m_eventsLock);
        for (Printed& printed : m_events.printed)
            m_printing.push_back(std::move(printed));
        m_events.printed.clear();
    }
    while (!m_printing.empty()) {
        if (m_printing.front().fromHost) {
            const std::optional<bool> allowed = hostPrintAllowed();
            if (!allowed) {
                postHostPrintQuestion();
                return;
            }
            if (!*allowed) {
                m_printing.pop_front();
                continue;
            }
        }
        const std::string bytes = std::move(m_printing.front().bytes);
        m_printing.pop_front();
        printNow(bytes);
    }
}

void VT220Control::printNow(const std::string& bytes)
{
    const bool done = m_printer.print(bytes);
    m_printerStatus.store(m_printer.status());
    if (!done) {
        std::lock_guard lock(m_eventsLock);
        m_events.errors.push_back(static_cast<SHORT>(vt::ErrorCode::PrinterUnavailable));
    }
}

std::optional<bool> VT220Control::hostPrintAllowed() const
{
    switch (m_config.hostPrint) {
    case HostPrint::Allow: return true;
    case HostPrint::Deny: return false;
    case HostPrint::Ask: break;
    }
    return m_hostPrintAnswer;
}

// The question waits for the event loop: the caller may be the serial pass, which must not wait
// for the user, or a call whose own dialog is open.
void VT220Control::postHostPrintQuestion()
{
    if (m_asking || std::exchange(m_questionPosted, true))
        return;
    m_questionWakeup.post();
}

void VT220Control::askHostPrint()
{
    m_questionPosted = false;
    // Inside a call the question waits for its end: the call's delivery posts it again.
    if (m_inCall || hostPrintAllowed().has_value() || m_printing.empty())
        return;
    com::ComPtr<VT220Control> self(this);  // the box runs the event loop, where we may be released
    m_asking = true;
    const int answer = inDialog([] {
        return tidewire::messageBox(
            QStringLiteral("The device wants to print. Allow printing from the device for this connection?"),
            MB_YESNO | MB_ICONQUESTION);
    });
    m_asking = false;
    m_hostPrintAnswer = answer == IDYES;
    if (!m_inCall)
        deliverEvents();
}

void VT220Control::error(vt::ErrorCode code, std::string_view)
{
    std::lock_guard lock(m_eventsLock);
    m_events.errors.push_back(static_cast<SHORT>(code));
}

void VT220Control::resized(int, int)
{
    std::lock_guard lock(m_eventsLock);
    m_events.resized = true;
}

// A mode shows on the screen (cursor, reverse video); the widget repaints after the parse anyway.
void VT220Control::modesChanged() {}

// Any thread: parsedElsewhere() runs on the GUI thread soon (once, however often this is called
// meanwhile). A parse whose only news is the screen, while a frame is already coming that will
// show it, needs no wake-up: at full speed that saves the GUI thread one per write.
void VT220Control::postDelivery()
{
    if (m_frameComing.load()) {
        std::lock_guard lock(m_eventsLock);
        if (m_events.empty() && m_events.printed.empty())
            return;
    }
    if (!m_deliveryPosted.exchange(true))
        m_parsedWakeup.post();
}

// The feed's thread parsed a write (or an access parsed what was queued): the screen changed and
// events may wait.
void VT220Control::parsedElsewhere()
{
    m_deliveryPosted.store(false);
    com::ComPtr<VT220Control> self(this);  // a handler may release us
    if (m_widget) {
        m_widget->screenChanged();
        m_frameComing.store(m_widget->frameScheduled());
    }
    // Inside a call (its dialog or message box runs the event loop) the events wait for the
    // delivery at the call's end, as they always have.
    if (!m_inCall)
        deliverEvents();
}

// Delivers what the emulator produced, in order: the screen's news to the widget, then errors,
// then data; again while handlers cause more. Never waits for the parser thread (the caller may
// be the serial pass): what it has not produced yet comes by parsedElsewhere().
void VT220Control::deliverEvents()
{
    com::ComPtr<VT220Control> self(this);
    for (;;) {
        deliverPrinted();
        Events events;
        {
            std::lock_guard lock(m_eventsLock);
            std::swap(events, m_events);
            // Printer bytes that came since deliverPrinted() stay for its next round.
            m_events.printed.swap(events.printed);
        }
        if (events.empty())
            return;
        if (m_widget && events.resized) {
            m_widget->updateGeometry();
            m_widget->screenReset();
        }
        for (; events.bells > 0 && m_widget; --events.bells)
            m_widget->ring(events.bellMode);
        for (SHORT code : events.errors) {
            VARIANT argument {};
            argument.vt = VT_BYREF | VT_I2;
            argument.piVal = &code;
            fire(kEventOnError, argument);
        }
        if (events.toHost.empty())
            continue;
        com::BStr text(std::move(events.toHost));
        BSTR held = text.get();
        VARIANT argument {};
        argument.vt = VT_BYREF | VT_BSTR;
        argument.pbstrVal = &held;
        fire(kEventOnData, argument);
        if (held != text.get()) {
            text.release();  // a handler that replaces the text frees the old one
            text.reset(held);
        }
    }
}

void VT220Control::fire(DISPID event, VARIANT& argument)
{
    com::ComPtr<IDispatch> sink = m_sink;
    if (!sink)
        return;
    DISPPARAMS params {&argument, nullptr, 1, 0};
    sink->Invoke(event, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

const com::DispatchTable& VT220Control::dispatchTable()
{
    using com::DispatchCall;
    static const com::DispatchTable table {
        {"ConfigurationName", kDispConfigurationName, DISPATCH_PROPERTYGET, VT_BSTR, {},
         [](void* self, DispatchCall& call) {
             return control(self).guarded([&] {
                 call.result().vt = VT_BSTR;
                 call.result().bstrVal = com::bstrFromAnsi(control(self).configurationName());
             });
         }},
        {"ShowHelp", kDispShowHelp, DISPATCH_PROPERTYGET, VT_BOOL, {},
         [](void* self, DispatchCall& call) { return boolProperty(self, call, control(self).showHelp); }},
        {"ShowHelp", kDispShowHelp, DISPATCH_PROPERTYPUT, VT_EMPTY, {{"value", VT_BOOL}},
         [](void* self, DispatchCall& call) {
             return control(self).guarded([&] { control(self).showHelp = call.boolArg(0); });
         }},
        {"WriteData", kDispWriteData, DISPATCH_PROPERTYPUT, VT_EMPTY, {{"text", VT_BSTR}},
         [](void* self, DispatchCall& call) {
             // The text ends at its first NUL, as an 8-bit C text would.
             return control(self).putWriteData(com::ansiTextFromBstr(call.bstrArg(0)));
         }},
        {"Initialize", kDispInitialize, DISPATCH_METHOD, VT_BOOL, {{"name", VT_BSTR}},
         [](void* self, DispatchCall& call) {
             return boolMethod(self, call, [&](VT220Control& c) { return c.initialize(com::ansiTextFromBstr(call.bstrArg(0))); });
         }},
        {"Destroy", kDispDestroy, DISPATCH_METHOD, VT_BOOL, {},
         [](void* self, DispatchCall& call) {
             return boolMethod(self, call, [](VT220Control& c) { return c.destroy(); });
         }},
        {"SaveConfig", kDispSaveConfig, DISPATCH_METHOD, VT_BOOL, {{"name", VT_BSTR}},
         [](void* self, DispatchCall& call) {
             return boolMethod(self, call, [&](VT220Control& c) { return c.saveConfig(com::ansiTextFromBstr(call.bstrArg(0))); });
         }},
        {"ConfigureColor", kDispConfigureColor, DISPATCH_METHOD, VT_BOOL, {},
         [](void* self, DispatchCall& call) {
             return boolMethod(self, call, [](VT220Control& c) { return c.configureColor(); });
         }},
        {"VtFont", kDispVtFont, DISPATCH_METHOD, VT_BOOL, {{"font", VT_I2}},
         [](void* self, DispatchCall& call) {
             return boolMethod(self, call, [&](VT220Control& c) { return c.vtFont(call.i2Arg(0)); });
         }},
        {"NumLockMode", kDispNumLockMode, DISPATCH_PROPERTYGET, VT_BOOL, {},
         [](void* self, DispatchCall& call) { return boolProperty(self, call, control(self).numLockMode()); }},
        {"NumLockMode", kDispNumLockMode, DISPATCH_PROPERTYPUT, VT_EMPTY, {{"value", VT_BOOL}},
         [](void* self, DispatchCall& call) {
             return control(self).guarded([&] { control(self).setNumLockMode(call.boolArg(0)); });
         }},
        {"ShowScrollbars", kDispShowScrollbars, DISPATCH_PROPERTYGET, VT_BOOL, {},
         [](void* self, DispatchCall& call) { return boolProperty(self, call, control(self).showScrollbars()); }},
        {"ShowScrollbars", kDispShowScrollbars, DISPATCH_PROPERTYPUT, VT_EMPTY, {{"value", VT_BOOL}},
         [](void* self, DispatchCall& call) {
             return control(self).guarded([&] { control(self).setShowScrollbars(call.boolArg(0)); });
         }},
        {"EnableClipboard", kDispEnableClipboard, DISPATCH_PROPERTYGET, VT_BOOL, {},
         [](void* self, DispatchCall& call) { return boolProperty(self, call, control(self).enableClipboard()); }},
        {"EnableClipboard", kDispEnableClipboard, DISPATCH_PROPERTYPUT, VT_EMPTY, {{"value", VT_BOOL}},
         [](void* self, DispatchCall& call) {
             return control(self).guarded([&] { control(self).setEnableClipboard(call.boolArg(0)); });
         }},
        {"UTF8", kDispUtf8, DISPATCH_PROPERTYGET, VT_BOOL, {},
         [](void* self, DispatchCall& call) { return boolProperty(self, call, control(self).utf8()); }},
        {"UTF8", kDispUtf8, DISPATCH_PROPERTYPUT, VT_EMPTY, {{"value", VT_BOOL}},
         [](void* self, DispatchCall& call) {
             return control(self).guarded([&] { control(self).setUtf8(call.boolArg(0)); });
         }},
        {"ScreenSnapshot", kDispScreenSnapshot, DISPATCH_METHOD, VT_BSTR, {{"historyLines", VT_I4}},
         [](void* self, DispatchCall& call) {
             return control(self).guarded([&] {
                 call.result().vt = VT_BSTR;
                 call.result().bstrVal = com::bstrFromAnsi(control(self).screenSnapshot(call.i4Arg(0)));
             });
         }},
        {"ScreenCells", kDispScreenCells, DISPATCH_METHOD, VT_BSTR, {},
         [](void* self, DispatchCall& call) {
             return control(self).guarded([&] {
                 call.result().vt = VT_BSTR;
                 call.result().bstrVal = com::bstrFromAnsi(control(self).screenCells());
             });
         }},
        {"ScreenText", kDispScreenText, DISPATCH_METHOD, VT_BSTR, {{"history", VT_BOOL}},
         [](void* self, DispatchCall& call) {
             return control(self).guarded([&] {
                 const QString text = control(self).screenText(call.boolArg(0));
                 call.result().vt = VT_BSTR;
                 call.result().bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()),
                                                           static_cast<UINT>(text.size()));
             });
         }},
        {"KeyBytes", kDispKeyBytes, DISPATCH_METHOD, VT_BSTR,
         {{"key", VT_I4}, {"modifiers", VT_I4}, {"text", VT_BSTR}, {"autoRepeat", VT_BOOL}},
         [](void* self, DispatchCall& call) {
             return control(self).guarded([&] {
                 const BSTR text = call.bstrArg(2);
                 const QString typed = QString::fromUtf16(text, text ? qsizetype(::SysStringLen(text)) : 0);
                 call.result().vt = VT_BSTR;
                 call.result().bstrVal = com::bstrFromAnsi(
                     control(self).keyBytes(call.i4Arg(0), call.i4Arg(1), typed, call.boolArg(3)));
             });
         }},
    };
    return table;
}

}  // namespace tidewire::vt220
