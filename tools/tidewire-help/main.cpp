// tidewire-help [FILE.chm[::/TOPIC]]: the help viewer, at the given file and topic; without an
// argument, "Tidewire Help.chm" beside this program at its default topic. One viewer runs per user
// and prefix: started while one runs, it hands the location to that one, which shows it and
// raises its window, and ends. The viewer runs until its window is closed; the programs' Help,
// Contents starts it the same way, so a help file that crashes it never takes a program along.
//
// Test seam: with TIDEWIRE_TEST_HELP set to N (a number; 1 for any other value), once the event
// loop runs after each of the first N locations shown, the tool prints what its window showed,
// `tidewire-help: "TITLE" shows "SHOWN"` (SHOWN: the topic's title, or the viewer's message
// when it has no topic to show); after the Nth it stops taking locations and closes the window,
// which ends the run.
#include "platform/base/commandline.h"
#include "platform/framework/poolthreads.h"
#include "platform/help/helpbrowser.h"
#include "platform/help/helpviewer.h"
#include "platform/help/viewerchannel.h"
#include "tools/tidewire-help/viewerservice.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

const char* const kUsage = "usage: tidewire-help [FILE.chm[::/TOPIC]]\n";

// What the window shows, as the test seam reports it.
std::string report(const tidewire::help::HelpViewer& viewer)
{
    if (!viewer.isVisible())
        return "tidewire-help: no window\n";
    const QTextBrowser* topic = viewer.browser();
    const QString shown = topic->documentTitle().isEmpty() ? topic->toPlainText() : topic->documentTitle();
    return "tidewire-help: \"" + viewer.windowTitle().toStdString() + "\" shows \"" + shown.toStdString() + "\"\n";
}

// How many locations the test seam reports before the run ends; 0 when it is off.
int reportsWanted()
{
    if (!qEnvironmentVariableIsSet("TIDEWIRE_TEST_HELP"))
        return 0;
    bool number = false;
    const int wanted = qEnvironmentVariableIntValue("TIDEWIRE_TEST_HELP", &number);
    return number && wanted > 0 ? wanted : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const int status = tidewire_only_standard_options(argc, argv, "tidewire-help", kUsage); status >= 0)
        return status;
    if (argc > 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    QApplication app(argc, argv);
    tidewire::GlobalThreadPoolEnd poolEnd;  // Qt paints on its pool: its threads end before the app
    const std::string location = tidewire::help::absoluteLocation(argc == 2
        ? std::string(argv[1])
        : QFile::encodeName(QCoreApplication::applicationDirPath() + "/Tidewire Help.chm").toStdString());
    tidewire::help::HelpViewer viewer;
    ViewerService service;
    int reportsLeft = reportsWanted();
    const auto show = [&](const std::string& where) {
        viewer.present(where);
        if (reportsLeft > 0) {
            const bool last = --reportsLeft == 0;
            // Taken now: a location that comes before the loop runs must not change this report.
            QTimer::singleShot(0, &viewer, [&, last, line = report(viewer)] {
                if (last)
                    service.stop();  // before the report: whoever sees it finds no viewer here
                std::fputs(line.c_str(), stderr);
                if (last)
                    viewer.close();
            });
        }
    };
    QObject::connect(&service, &ViewerService::locationArrived, &viewer,
                     [&](const QByteArray& where) { show(where.toStdString()); });
    if (!service.claim(location))
        return 0;
    show(location);
    return app.exec();
}
