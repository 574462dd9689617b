// tidewire-help [FILE.chm[::/TOPIC]]: the help viewer on its own, at the given file and topic;
// without an argument, "Tidewire Help.chm" beside this program at its default topic. Runs until
// the window is closed.
//
// Test seam: with TIDEWIRE_TEST_HELP set, once the event loop runs the tool prints what its window
// shows, `tidewire-help: "TITLE" shows "SHOWN"` (SHOWN: the topic's title, or the viewer's message
// when it has no topic to show), and closes the window, which ends the run.
#include "platform/base/commandline.h"
#include "platform/help/helpbrowser.h"
#include "platform/help/helpviewer.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

const char* const kUsage = "usage: tidewire-help [FILE.chm[::/TOPIC]]\n";

void reportAndClose(tidewire::help::HelpViewer& viewer)
{
    if (viewer.isVisible()) {
        const QTextBrowser* topic = viewer.browser();
        const QString shown = topic->documentTitle().isEmpty() ? topic->toPlainText() : topic->documentTitle();
        std::fprintf(stderr, "tidewire-help: \"%s\" shows \"%s\"\n", viewer.windowTitle().toUtf8().constData(),
                     shown.toUtf8().constData());
    } else {
        std::fprintf(stderr, "tidewire-help: no window\n");
    }
    viewer.close();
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
    const std::string location = argc == 2
        ? std::string(argv[1])
        : QFile::encodeName(QCoreApplication::applicationDirPath() + "/Tidewire Help.chm").toStdString();
    tidewire::help::HelpViewer viewer;
    viewer.display(location);
    viewer.show();
    if (qEnvironmentVariableIsSet("TIDEWIRE_TEST_HELP"))
        QTimer::singleShot(0, &viewer, [&viewer] { reportAndClose(viewer); });
    return app.exec();
}
