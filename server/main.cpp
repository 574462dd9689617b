// BKVT100Serv: the relay server program. It takes no arguments: --help and --version answer and
// exit, anything else is refused before the port is opened or a window made.
#include "platform/base/commandline.h"
#include "platform/framework/process.h"
#include "platform/framework/testseams.h"
#include "server/bkvt100servapp.h"
#include "server/servermessages.h"
#include "server/serverstrings.h"

#include <QApplication>
#include <QThreadPool>
#include <csignal>

namespace {

const char* const kUsage =
    "usage: BKVT100Serv\n"
    "Relays a serial device to its clients on TCP port 5023 and shows the device's terminal in its\n"
    "window. The port and its line settings are chosen there; server.ini in the instance's folder\n"
    "($TIDEWIRE_PREFIX) holds the other settings.\n";

}  // namespace

int main(int argc, char** argv)
{
    if (const int status = tidewire_only_standard_options(argc, argv, "BKVT100Serv", kUsage); status >= 0)
        return status;
    if (argc > 1)
        return tidewire_usage_error("BKVT100Serv", "takes no arguments", kUsage);
    // Before any thread exists, so every thread inherits the blocked SIGTERM, SIGINT and SIGHUP.
    tidewire::blockTerminationSignals();
    tidewire::ignoreBrokenPipe();
    std::signal(SIGXFSZ, SIG_IGN);  // a file size limit fails the device log's write, not the program
    tidewire::raiseOpenFileLimit();
    serverMessages();  // registered when the program loads, before the application object runs

    QApplication qtApp(argc, argv);
    // Qt paints large areas (the terminal) on its global thread pool. One thread, kept for the
    // whole run: a thread started later, while thousands of clients hold the program at its
    // open-file limit, finds no descriptor for its wake-up pipe and takes the program down.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    addServerStrings();
    CBKVT100ServApp app;
    // A logout or a service manager's stop closes the main frame as the exit command does.
    tidewire::TerminationNotifier termination([&app](int) { app.OnAppExit(); });
    tidewire::installTestSeams(&qtApp, [&app](UINT id) {
        return app.mainFrame() && app.mainFrame()->routeCommand(id);
    });
    if (!app.InitInstance())
        return 1;
    return QApplication::exec();
}
