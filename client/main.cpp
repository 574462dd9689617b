// BKVT100: the relay client program. "BKVT100 HOST" connects to HOST at once.
#include "client/bkvt100app.h"
#include "client/bkvt100view.h"
#include "client/clientstrings.h"
#include "client/screentext.h"
#include "client/settings.h"
#include "platform/framework/process.h"
#include "platform/framework/testseams.h"

#include <QApplication>

int main(int argc, char** argv)
{
    tidewire::blockTerminationSignals();
    tidewire::ignoreBrokenPipe();
    clientSettingNames();  // made when the program loads, before the application object runs

    QApplication qtApp(argc, argv);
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
