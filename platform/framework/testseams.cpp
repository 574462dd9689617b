// The test seams: a printing box presenter, a dialog answerer and a command FIFO.
#include "platform/framework/testseams.h"

#include "platform/framework/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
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

// Routes the command numbers written to a FIFO.
class CommandFifo : public QObject {
public:
    CommandFifo(QObject* owner, const QByteArray& path, std::function<bool(UINT)> route)
        : QObject(owner), m_route(std::move(route))
    {
        // Opened for both directions, so the FIFO never reads as ended between writers.
        m_fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readCommands(); });
    }
    ~CommandFifo() override
    {
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    void readCommands()
    {
        char chunk[256];
        ssize_t n;
        while ((n = ::read(m_fd, chunk, sizeof chunk)) > 0)
            m_pending.append(chunk, static_cast<qsizetype>(n));
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end).trimmed();
            m_pending.remove(0, end + 1);
            bool ok = false;
            const UINT id = line.toUInt(&ok);
            if (!ok)
                continue;
            printLine(QStringLiteral("tidewire-command: ") + QString::number(id));
            // Run from the event loop, as a menu choice would, not inside the notifier.
            QTimer::singleShot(0, this, [this, id] { m_route(id); });
        }
    }

    int m_fd = -1;
    QByteArray m_pending;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<bool(UINT)> m_route;
};

}  // namespace

void installTestSeams(QObject* owner, std::function<bool(UINT)> routeCommand)
{
    if (!qEnvironmentVariableIsEmpty("TIDEWIRE_TEST_BOXES"))
        setMessageBoxPresenter(answerBox);
    if (qEnvironmentVariableIsSet("TIDEWIRE_TEST_DIALOGS")) {
        const QString script = qEnvironmentVariable("TIDEWIRE_TEST_DIALOGS");
        new DialogAnswerer(owner, script.split(QLatin1Char(','), Qt::SkipEmptyParts));
    }
    if (!qEnvironmentVariableIsEmpty("TIDEWIRE_TEST_COMMANDS"))
        new CommandFifo(owner, qgetenv("TIDEWIRE_TEST_COMMANDS"), std::move(routeCommand));
}

}  // namespace tidewire
