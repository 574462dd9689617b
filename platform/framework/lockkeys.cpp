// Lock key states from the X keyboard extension. libX11 is loaded at run time, so the programs
// neither need it to build nor fail to start without it.
#include "platform/framework/lockkeys.h"

#include <QGuiApplication>
#include <dlfcn.h>
#include <memory>

namespace tidewire {
namespace {

// The few libX11 entry points used, declared as the library exports them.
struct Display;
using Atom = unsigned long;
using OpenDisplay = Display* (*)(const char*);
using CloseDisplay = int (*)(Display*);
using InternAtom = Atom (*)(Display*, const char*, int);
using GetNamedIndicator = int (*)(Display*, Atom, int*, int*, void*, int*);
using GetIndicatorState = int (*)(Display*, unsigned, unsigned*);
constexpr unsigned kUseCoreKeyboard = 0x0100;

class XkbIndicators {
public:
    XkbIndicators()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        m_x11.reset(dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL));
        if (!m_x11)
            return;
        auto open = symbol<OpenDisplay>("XOpenDisplay");
        m_close = symbol<CloseDisplay>("XCloseDisplay");
        auto intern = symbol<InternAtom>("XInternAtom");
        auto named = symbol<GetNamedIndicator>("XkbGetNamedIndicator");
        m_state = symbol<GetIndicatorState>("XkbGetIndicatorState");
        if (!open || !m_close || !intern || !named || !m_state || !(m_display = open(nullptr)))
            return;
        const char* names[] = {"Caps Lock", "Num Lock", "Scroll Lock"};
        for (int i = 0; i < 3; ++i) {
            int index = -1, on = 0, real = 0;
            if (named(m_display, intern(m_display, names[i], 0), &index, &on, nullptr, &real) && index >= 0)
                m_bits[i] = 1u << index;
        }
    }
    ~XkbIndicators()
    {
        if (m_display)
            m_close(m_display);
    }

    LockKeys read() const
    {
        unsigned state = 0;
        if (!m_display || m_state(m_display, kUseCoreKeyboard, &state) != 0)
            return {};
        return {(state & m_bits[0]) != 0, (state & m_bits[1]) != 0, (state & m_bits[2]) != 0};
    }

private:
    template <class F>
    F symbol(const char* name) const { return reinterpret_cast<F>(dlsym(m_x11.get(), name)); }

    struct Unload {
        void operator()(void* handle) const { dlclose(handle); }
    };
    std::unique_ptr<void, Unload> m_x11;
    Display* m_display = nullptr;
    CloseDisplay m_close = nullptr;
    GetIndicatorState m_state = nullptr;
    unsigned m_bits[3] = {0, 0, 0};
};

}  // namespace

LockKeys lockKeyState()
{
    static const auto indicators = std::make_unique<XkbIndicators>();
    return indicators->read();
}

}  // namespace tidewire
