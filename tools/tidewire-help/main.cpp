// tidewire-help [FILE.chm[::/TOPIC]]: the help viewer on its own, at the given file and topic;
// without an argument, "Tidewire Help.chm" beside this program at its default topic. Runs until
// the window is closed.
#include "platform/help/helpviewer.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0))) {
        std::fprintf(stderr, "usage: tidewire-help [FILE.chm[::/TOPIC]]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const std::string location = argc == 2
        ? std::string(argv[1])
        : QFile::encodeName(QCoreApplication::applicationDirPath() + "/Tidewire Help.chm").toStdString();
    tidewire::help::HelpViewer viewer;
    viewer.display(location);
    viewer.show();
    return app.exec();
}
