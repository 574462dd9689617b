// BKVT100: the relay client program. "BKVT100 HOST[:PORT]" connects to HOST at once; --help and
// --version answer and exit; an option or a second argument is refused before a window is made.
#include "client/bkvt100app.h"
#include "client/bkvt100view.h"
#include "client/clientstrings.h"
#include "client/screentext.h"
#include "client/settings.h"
#include "platform/base/commandline.h"
#include "platform/framework/poolthreads.h"
#include "platform/framework/process.h"
#include "platform/framework/testseams.h"

#include <QApplication>

namespace {

const char* const kUsage =
    "usage: BKVT100 [HOST[:PORT] | [IPV6]:PORT]\n"
    "Shows the terminal of a Tidewire server; with HOST (a name, an IPv4 or IPv6 address) it\n"
    "connects to the server there at once, on TCP port PORT (5023 when none is given).\n";

}  // namespace

int main(int argc, char** argv)
{
    if (const int status = tidewire_only_standard_options(argc, argv, "BKVT100", kUsage); status >= 0)
        return status;
    if (argc > 2)
        return tidewire_usage_error("BKVT100", "one HOST at most", kUsage);
    tidewire::blockTerminationSignals();
    tidewire::ignoreBrokenPipe();
    clientSettingNames();  // made when the program loads, before the application object runs

    QApplication qtApp(argc, argv);
    // Qt's paint threads end, fully, after the windows have gone and before the application object.
    tidewire::GlobalThreadPoolEnd poolEnd;
    addClientStrings();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    int status = 0;
    {
        CBKVT100App app(arguments);
        // A logout or a service manager's stop closes the main frame as the exit command does.
        tidewire::TerminationNotifier termination([&app](int) { app.OnExit(); });
        tidewire::installTestSeams(
            &qtApp, [&app](UINT id) { return app.routeCommand(id); },
            [&app] {
                CBKVT100View* view = app.view();
                return view && view->GetTerminal() ? copyScreenText(view->GetTerminal()->controlWidget()) : QString();
            });
        if (app.InitInstance())
            status = QApplication::exec();
        else
            status = 1;
    }
    return status;
}
