// The windowed run: see window.h.
#include "tools/tidewire-vtrun/window.h"

#include "components/vt220/vtfonts.h"
#include "components/vt220/vtwidget.h"

#include "tools/tidewire-vtrun/ptyreader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>

namespace tidewire::vtrun {

namespace {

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

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int runWindow(PtyChild& child, vt::Terminal& terminal, HostLink& link, RecordingWriter* recorder,
              bool stats)
{
    // The GUI thread parses here, under the feed's lock: the widget's renderer reads beside it.
    vt220::TerminalFeed feed(terminal);
    vt220::VtWidget widget(feed);
    vt220::Appearance look;
    look.font = vt220::terminalFont(vt220::FontFace::DEC, vt220::FontSize::MEDIUM, std::nullopt);
    widget.setAppearance(look);
    widget.setWindowTitle(QStringLiteral("tidewire-vtrun"));
    WidgetEvents events(link, widget, terminal);
    feed.access()->setEvents(&events);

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

    // The reader thread queues the output; the GUI thread writes it into the terminal whenever
    // told, and the widget paints on its own frame timer.
    PtyReader reader(child);
    QSocketNotifier wake(reader.wakeFd(), QSocketNotifier::Read);
    bool ended = false;
    std::size_t received = 0;
    QElapsedTimer clock;
    auto drain = [&] {
        if (ended) return;
        const std::string bytes = reader.take(ended);
        received += bytes.size();
        if (!bytes.empty()) {
            if (recorder) recorder->output(bytes);
            feed.access()->write(bytes);
            widget.screenChanged();
            flush();
        }
        if (ended) {
            wake.setEnabled(false);
            writable.setEnabled(false);
            // One more frame, so what came last is painted before the window goes.
            QTimer::singleShot(2 * vt220::VtWidget::kStreamingFrameMs, qApp, &QCoreApplication::quit);
        }
    };
    QObject::connect(&wake, &QSocketNotifier::activated, drain);

    PaintCounter painted;
    widget.installEventFilter(&painted);
    widget.resize(widget.sizeHint());
    widget.show();
    widget.setFocus();
    clock.start();
    QApplication::exec();
    if (stats) {
        const double seconds = double(clock.elapsed()) / 1000;
        std::fprintf(stderr, "tidewire-vtrun: %zu bytes in %.2f s, %d paints (%.1f per second)\n",
                     received, seconds, painted.paints, seconds > 0 ? painted.paints / seconds : 0.0);
    }
    feed.access()->setEvents(&link);
    if (!ended) return 128 + 1;  // the window was closed first: the program is hung up
    return child.waitExit().value_or(1);
}

}  // namespace tidewire::vtrun
