// Terminal, the public face of TerminalState.
#include "components/vt220/emulator/terminal.h"

#include "components/vt220/emulator/terminal_state.h"

namespace tidewire::vt {

struct Terminal::Impl {
    Impl(const Settings& settings, TerminalEvents* events) : state(settings, events) {}
    TerminalState state;
};

Terminal::Terminal(const Settings& settings, TerminalEvents* events)
    : m_impl(std::make_unique<Impl>(settings, events)) {}
Terminal::~Terminal() = default;

void Terminal::setEvents(TerminalEvents* events) { m_impl->state.setEvents(events); }
const Settings& Terminal::settings() const { return m_impl->state.settings(); }
void Terminal::setSettings(const Settings& settings) { m_impl->state.setSettings(settings); }

void Terminal::write(const char* data, std::size_t size) {
    m_impl->state.write(reinterpret_cast<const std::uint8_t*>(data), size);
}

const Screen& Terminal::screen() const { return m_impl->state.screen(); }
void Terminal::clearDamage() { m_impl->state.screen().clearDamage(); }
Cursor Terminal::cursor() const { return m_impl->state.cursor(); }
Modes Terminal::modes() const { return m_impl->state.modes(); }
void Terminal::resize(int cols, int rows) { m_impl->state.resize(cols, rows); }

bool Terminal::keyPress(Key key, Modifiers mods, bool autoRepeat) {
    return m_impl->state.keyPress(key, mods, autoRepeat);
}

bool Terminal::pcKeyPress(PcKey key, Modifiers mods, bool numLock, bool autoRepeat) {
    const Settings& s = m_impl->state.settings();
    MappedKey mapped = mapPcKey(key, mods, numLock, s.keyboard, s.keypad);
    if (mapped.key) return keyPress(*mapped.key, mods, autoRepeat);
    if (mapped.text) return typeText(std::u32string_view(&mapped.text, 1));
    return false;
}

bool Terminal::typeText(std::u32string_view text) { return m_impl->state.typeText(text); }
bool Terminal::typeBytes(std::string_view bytes) { return m_impl->state.typeBytes(bytes); }
void Terminal::captureTyped(std::string* into) { m_impl->state.captureTyped(into); }
void Terminal::hardReset() { m_impl->state.hardReset(); }
void Terminal::softReset() { m_impl->state.softReset(); }
void Terminal::printScreen() { m_impl->state.printScreen(true); }
std::string Terminal::snapshot(int historyLines) const { return m_impl->state.snapshot(historyLines); }
bool Terminal::betweenSequences() const { return m_impl->state.betweenSequences(); }

}  // namespace tidewire::vt
