// Message boxes: the default presenter is a modal QMessageBox on the GUI thread.
#include "platform/framework/messagebox.h"

#include "platform/framework/sentcalls.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <mutex>

namespace tidewire {
namespace {

struct BoxState {
    std::mutex mutex;
    MessageBoxPresenter presenter;
    QString name = QStringLiteral("Tidewire");
};

BoxState& state()
{
    static BoxState s;
    return s;
}

int showQtBox(const MessageBoxRequest& request)
{
    QMessageBox box;
    box.setWindowTitle(request.caption);
    box.setText(request.text);
    if (!request.detail.isEmpty())
        box.setDetailedText(request.detail);
    switch (request.type & 0xF0u) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (request.type & 0x0Fu) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDOK;
    }
}

int present(const MessageBoxRequest& request)
{
    MessageBoxPresenter presenter;
    {
        std::lock_guard lock(state().mutex);
        presenter = state().presenter;
    }
    if (!presenter)
        presenter = showQtBox;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return presenter(request);
    // Carried like a cross-thread SendMessage, so a GUI thread waiting in
    // waitServicingSentMessages still shows the box.
    return static_cast<int>(
        sendCall(app, [&]() -> LRESULT { return presenter(request); }, IDOK));
}

}  // namespace

MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter presenter)
{
    std::lock_guard lock(state().mutex);
    return std::exchange(state().presenter, std::move(presenter));
}

void setAppName(const QString& name)
{
    std::lock_guard lock(state().mutex);
    state().name = name;
}

QString appName()
{
    std::lock_guard lock(state().mutex);
    return state().name;
}

int messageBox(const QString& text, UINT type, UINT helpContext)
{
    return present({appName(), text, type, helpContext, {}});
}

int messageBoxWithDetail(const QString& text, const QString& detail, UINT type)
{
    return present({appName(), text, type, 0, detail});
}

int messageBox(const QString& text, const QString& caption, UINT type)
{
    return present({caption, text, type, 0, {}});
}

}  // namespace tidewire
