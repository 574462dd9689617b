// BKVT100Serv: the relay server program. --help and --version answer and exit; --headless (or no
// display to open) runs it unattended; anything else is refused before the port is opened or a
// window made.
#include "platform/base/commandline.h"
#include "platform/base/servicenotify.h"
#include "platform/framework/headless.h"
#include "platform/framework/messagebox.h"
#include "platform/framework/poolthreads.h"
#include "platform/framework/process.h"
#include "platform/framework/testseams.h"
#include "server/bkvt100servapp.h"
#include "server/serverenginewnd.h"
#include "server/servermessages.h"
#include "server/serverstrings.h"

#include <QApplication>
#include <QThreadPool>
#include <csignal>
#include <cstring>

namespace {

const char* const kUsage =
    "usage: BKVT100Serv [--headless]\n"
    "Relays a serial device to its clients on TCP port 5023 and shows the device's terminal in its\n"
    "window. The port and its line settings are chosen there; server.ini in the instance's folder\n"
    "($TIDEWIRE_PREFIX) holds the other settings.\n"
    "  --headless  no window (also when no display can be opened): messages go to standard error,\n"
    "              a port that will not open is tried again every 2 s; SIGUSR1 rereads BKCCfg.dat\n";

}  // namespace

int main(int argc, char** argv)
{
    if (const int status = tidewire_standard_option(argc, argv, "BKVT100Serv", kUsage); status >= 0)
        return status;
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0)
            headless = true;
        else if (tidewire_is_option(argv[i]))
            return tidewire_unknown_option("BKVT100Serv", argv[i], kUsage);
        else
            return tidewire_usage_error("BKVT100Serv", "takes no arguments", kUsage);
    }
    // Before any thread exists, so every thread inherits the blocked signals.
    tidewire::blockTerminationSignals();
    tidewire::blockReloadSignal();
    tidewire::ignoreBrokenPipe();
    std::signal(SIGXFSZ, SIG_IGN);  // a file size limit fails the device log's write, not the program
    tidewire::raiseOpenFileLimit();
    serverMessages();  // registered when the program loads, before the application object runs

    // Qt ends the program when its display cannot be opened: without one, the server runs headless.
    const std::string noDisplay = headless ? std::string() : tidewire::missingDisplayReason();
    headless = headless || !noDisplay.empty();
    if (headless)
        qputenv("QT_QPA_PLATFORM", "offscreen");  // the terminal keeps its screen, nothing is shown

    QApplication qtApp(argc, argv);
    // Qt paints large areas (the terminal) on its global thread pool. One thread, kept for the
    // whole run: a thread started later, while thousands of clients hold the program at its
    // open-file limit, finds no descriptor for its wake-up pipe and takes the program down.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    // Its threads end, fully, after the windows have gone and before the application object.
    tidewire::GlobalThreadPoolEnd poolEnd;
    addServerStrings();
    if (headless)
        tidewire::presentBoxesOnStandardError(QStringLiteral("BKVT100Serv"));
    if (!noDisplay.empty())
        tidewire::messageBox(QString::fromStdString(noDisplay) + QStringLiteral(": running headless"),
                             MB_OK | MB_ICONINFORMATION);
    CBKVT100ServApp app(headless);
    // A logout or a service manager's stop closes the main frame as the exit command does.
    // Unattended, no window was shown, so closing the frame does not end the loop by itself.
    tidewire::TerminationNotifier termination([&app, headless](int) {
        app.OnAppExit();
        if (headless)
            QCoreApplication::quit();
    });
    // A service manager's reload: the line settings file read and applied again.
    tidewire::ReloadNotifier reload([&app](int) {
        if (CServerEngineWnd* engine = app.engine())
            engine->ReloadPortSettings();
    });
    tidewire::installTestSeams(&qtApp, [&app](UINT id) {
        return app.mainFrame() && app.mainFrame()->routeCommand(id);
    });
    if (!app.InitInstance())
        return 1;
    CServerEngineWnd* engine = app.engine();
    if (!engine || !engine->State().listening)
        return headless ? 1 : QApplication::exec();  // unattended, nobody could make it listen
    tidewire::notifyServiceManager("READY=1");
    return QApplication::exec();
}
