// The windowed run: see window.h.
#include "tools/tidewire-vtrun/window.h"

#include "components/vt220/vtfonts.h"
#include "components/vt220/vtwidget.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

namespace tidewire::vtrun {

namespace {

// What one readable event takes from the pty at most before the event loop gets a turn, so the
// frame timer still fires while a fast writer keeps the line full.
constexpr std::size_t kReadBudget = 1 << 20;

// The terminal's events while the window is shown: bytes go on to the link, the rest to the widget.
class WidgetEvents : public vt::TerminalEvents {
public:
    WidgetEvents(HostLink& link, vt220::VtWidget& widget, const vt::Terminal& terminal)
        : m_link(link), m_widget(widget), m_terminal(terminal) {}
    void sendToHost(std::string_view bytes) override { m_link.sendToHost(bytes); }
    void bell() override { m_widget.ring(m_terminal.settings().bell); }
    void resized(int, int) override
    {
        m_widget.resize(m_widget.sizeHint());
        m_widget.screenReset();
    }
    void modesChanged() override { m_widget.screenChanged(); }

private:
    HostLink& m_link;
    vt220::VtWidget& m_widget;
    const vt::Terminal& m_terminal;
};

}  // namespace

int runWindow(PtyChild& child, vt::Terminal& terminal, HostLink& link, RecordingWriter* recorder)
{
    vt220::VtWidget widget(terminal);
    vt220::Appearance look;
    look.font = vt220::terminalFont(vt220::FontFace::DEC, vt220::FontSize::MEDIUM, std::nullopt);
    widget.setAppearance(look);
    widget.setWindowTitle(QStringLiteral("tidewire-vtrun"));
    WidgetEvents events(link, widget, terminal);
    terminal.setEvents(&events);

    QSocketNotifier readable(child.fd(), QSocketNotifier::Read);
    QSocketNotifier writable(child.fd(), QSocketNotifier::Write);
    writable.setEnabled(false);
    std::string outgoing;
    auto flush = [&] {
        outgoing += link.takeOutgoing();
        child.write(outgoing);
        writable.setEnabled(!outgoing.empty());
    };
    QObject::connect(&writable, &QSocketNotifier::activated, flush);
    widget.setInputHandler(flush);

    QObject::connect(&readable, &QSocketNotifier::activated, [&] {
        std::string bytes;
        PtyChild::ReadResult result = PtyChild::ReadResult::Data;
        while (bytes.size() < kReadBudget && result == PtyChild::ReadResult::Data)
            result = child.read(bytes);
        if (!bytes.empty()) {
            if (recorder) recorder->output(bytes);
            terminal.write(bytes);
            widget.screenChanged();
            flush();
        }
        if (result == PtyChild::ReadResult::Ended) {
            readable.setEnabled(false);
            writable.setEnabled(false);
            // One more frame, so what came last is painted before the window goes.
            QTimer::singleShot(2 * vt220::VtWidget::kFrameMs, qApp, &QCoreApplication::quit);
        }
    });

    widget.resize(widget.sizeHint());
    widget.show();
    widget.setFocus();
    QApplication::exec();
    terminal.setEvents(&link);
    if (readable.isEnabled()) return 128 + 1;  // the window was closed first: the program is hung up
    return child.waitExit().value_or(1);
}

}  // namespace tidewire::vtrun
