// The test seams: a printing box presenter, a dialog answerer and a command FIFO (commands, typing,
// the screen as text).
#include "platform/framework/testseams.h"

#include "platform/base/filedescriptor.h"
#include "platform/framework/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace tidewire {
namespace {

void printLine(const QString& line)
{
    QString escaped = line;
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    std::fprintf(stderr, "%s\n", escaped.toUtf8().constData());
    std::fflush(stderr);
}

int answerBox(const MessageBoxRequest& request)
{
    printLine(QStringLiteral("tidewire-box: ") + request.text);
    if (!request.detail.isEmpty())
        printLine(QStringLiteral("tidewire-box-detail: ") + request.detail);
    switch (request.type & 0x0Fu) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    default: return IDOK;
    }
}

// Answers modal dialogs from a script as they show.
class DialogAnswerer : public QObject {
public:
    DialogAnswerer(QObject* owner, QStringList answers) : QObject(owner), m_answers(std::move(answers))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (event->type() == QEvent::Show && dialog && !qobject_cast<QMessageBox*>(dialog)
            && dialog->isModal())
            scheduleAnswer(dialog);
        return false;
    }

private:
    void scheduleAnswer(QDialog* dialog)
    {
        QTimer::singleShot(0, dialog, [this, dialog] { answer(dialog); });
    }

    void answer(QDialog* dialog)
    {
        if (!dialog->isVisible())
            return;
        const QString next = m_answers.isEmpty() ? QStringLiteral("cancel") : m_answers.takeFirst();
        printLine(QStringLiteral("tidewire-dialog: ") + dialog->windowTitle() + QLatin1Char(' ') + next);
        for (const QString& step : next.split(QLatin1Char('+'))) {
            if (step.startsWith(QLatin1String("pick:"))) {
                pick(dialog, step.mid(5));
            } else if (step.startsWith(QLatin1String("text:"))) {
                if (auto* edit = dialog->findChild<QLineEdit*>())
                    edit->setText(step.mid(5));
            } else if (step == QLatin1String("ok")) {
                pressDefault(dialog);
            } else if (step == QLatin1String("stay")) {
                return;
            } else {
                dialog->reject();
                return;
            }
        }
        if (dialog->isVisible())  // the dialog refused the answer and stays open
            scheduleAnswer(dialog);
    }

    static void pick(QDialog* dialog, const QString& text)
    {
        for (QComboBox* list : dialog->findChildren<QComboBox*>()) {
            const int index = list->findText(text);
            if (index >= 0) {
                list->setCurrentIndex(index);
                return;
            }
        }
    }

    static void pressDefault(QDialog* dialog)
    {
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->isDefault()) {
                button->click();
                return;
            }
        }
    }

    QStringList m_answers;
};

// Sends `byte` as one key press and release to `target`, as a keyboard would type it.
void typeByte(QWidget* target, unsigned char byte)
{
    int key = byte;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (byte >= 1 && byte <= 26) {
        key = Qt::Key_A + byte - 1;
        modifiers = Qt::ControlModifier;
    } else if (byte >= 'a' && byte <= 'z') {
        key = Qt::Key_A + (byte - 'a');
    } else if (byte >= 'A' && byte <= 'Z') {
        modifiers = Qt::ShiftModifier;
    }
    const QString text(QChar(static_cast<char16_t>(byte)));
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// The widget a keyboard types into: the focus widget, or, with no window active (offscreen there
// is no window manager to give the focus back once a dialog closes), the focus widget of the
// visible main window.
QWidget* keyboardTarget()
{
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !qobject_cast<QDialog*>(window) && window->focusWidget())
            return window->focusWidget();
    return nullptr;
}

void typeBytes(const QByteArray& bytes)
{
    QWidget* target = keyboardTarget();
    if (!target) {
        printLine(QStringLiteral("tidewire-type: no focus"));
        return;
    }
    for (char byte : bytes)
        typeByte(target, static_cast<unsigned char>(byte));
    printLine(QStringLiteral("tidewire-type: ") + QString::number(bytes.size()));
}

// Routes the lines written to a FIFO: command numbers, typing, screen dumps.
class CommandFifo : public QObject {
public:
    CommandFifo(QObject* owner, const QByteArray& path, std::function<bool(UINT)> route,
                std::function<QString()> screenText)
        : QObject(owner), m_route(std::move(route)), m_screenText(std::move(screenText))
    {
        // Opened for both directions, so the FIFO never reads as ended between writers.
        m_fd.reset(::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        if (!m_fd)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(m_fd.get(), QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readCommands(); });
    }
    ~CommandFifo() override
    {
        m_notifier.reset();  // before the descriptor it watches closes
    }

private:
    void readCommands()
    {
        char chunk[256];
        ssize_t n;
        while ((n = ::read(m_fd.get(), chunk, sizeof chunk)) > 0)
            m_pending.append(chunk, static_cast<qsizetype>(n));
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end).trimmed();
            m_pending.remove(0, end + 1);
            // Each runs from the event loop, as a menu choice or a key would, not inside the notifier.
            if (line.startsWith("type:")) {
                const QByteArray bytes = QByteArray::fromPercentEncoding(line.mid(5));
                QTimer::singleShot(0, this, [bytes] { typeBytes(bytes); });
                continue;
            }
            if (line == "screen" && m_screenText) {
                QTimer::singleShot(0, this, [this] { printLine(QStringLiteral("tidewire-screen: ") + m_screenText()); });
                continue;
            }
            bool ok = false;
            const UINT id = line.toUInt(&ok);
            if (!ok)
                continue;
            printLine(QStringLiteral("tidewire-command: ") + QString::number(id));
            QTimer::singleShot(0, this, [this, id] { m_route(id); });
        }
    }

    FileDescriptor m_fd;
    QByteArray m_pending;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<bool(UINT)> m_route;
    std::function<QString()> m_screenText;
};

}  // namespace

void installTestSeams(QObject* owner, std::function<bool(UINT)> routeCommand,
                      std::function<QString()> screenText)
{
    if (!qEnvironmentVariableIsEmpty("TIDEWIRE_TEST_BOXES"))
        setMessageBoxPresenter(answerBox);
    if (qEnvironmentVariableIsSet("TIDEWIRE_TEST_DIALOGS")) {
        const QString script = qEnvironmentVariable("TIDEWIRE_TEST_DIALOGS");
        new DialogAnswerer(owner, script.split(QLatin1Char(','), Qt::SkipEmptyParts));
    }
    if (!qEnvironmentVariableIsEmpty("TIDEWIRE_TEST_COMMANDS"))
        new CommandFifo(owner, qgetenv("TIDEWIRE_TEST_COMMANDS"), std::move(routeCommand),
                        std::move(screenText));
}

}  // namespace tidewire
