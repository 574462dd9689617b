// BKVT100Serv: the relay server program.
#include "platform/framework/process.h"
#include "platform/framework/testseams.h"
#include "server/bkvt100servapp.h"
#include "server/servermessages.h"
#include "server/serverstrings.h"

#include <QApplication>
#include <QThreadPool>

int main(int argc, char** argv)
{
    // Before any thread exists, so every thread inherits the blocked SIGTERM, SIGINT and SIGHUP.
    tidewire::blockTerminationSignals();
    tidewire::ignoreBrokenPipe();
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
