// The help library's entry points: HtmlHelpA, which shows the process's one viewer window, and
// its self-registration under the help class.
#include "platform/help/helploader.h"
#include "platform/help/helplocator.h"
#include "platform/help/helpviewer.h"

#include "platform/com/hresult.h"
#include "platform/com/library.h"
#include "platform/com/registration.h"

#include <QApplication>
#include <QPointer>

namespace {

using tidewire::help::HelpViewer;

std::string classKey()
{
    return std::string("CLSID\\") + tidewire::help::kHelpClassId;
}

// The viewer of this process, made on first use; it deletes itself when closed, and goes when
// the application quits so the process can end while help is still open.
HelpViewer* viewer()
{
    static QPointer<HelpViewer> window;
    if (!window) {
        window = new HelpViewer;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setAttribute(Qt::WA_QuitOnClose, false);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window.data(),
                         [w = window.data()] { delete w; });
    }
    return window;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* HtmlHelpA(void*, const char* path, unsigned command,
                                                       std::uintptr_t)
{
    if (command != tidewire::help::HH_DISPLAY_TOPIC || !path
        || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    HelpViewer* window = viewer();
    window->display(path);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    const std::string path = tidewire::com::libraryPathContaining(reinterpret_cast<void*>(&HtmlHelpA));
    if (path.empty())
        return SELFREG_E_CLASS;
    const std::string key = classKey();
    const HRESULT hr = tidewire::com::writeRegistryEntries(HKEY_CLASSES_ROOT, {
        {key, "", "HTML Help"},
        {key + "\\InprocServer32", "", path},
        {key + "\\InprocServer32", "ThreadingModel", "Apartment"},
    });
    return SUCCEEDED(hr) ? S_OK : SELFREG_E_CLASS;
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return SUCCEEDED(tidewire::com::removeRegistryTree(HKEY_CLASSES_ROOT, classKey()))
               ? S_OK : SELFREG_E_CLASS;
}

}  // extern "C"
