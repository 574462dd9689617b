// tidewire-screenshot FILE.png: saves the whole X screen (the demo's windows under Xvfb) as PNG.
#include "platform/base/commandline.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv)
{
    const char* const usage = "usage: tidewire-screenshot FILE.png\n";
    if (const int status = tidewire_only_standard_options(argc, argv, "tidewire-screenshot", usage); status >= 0)
        return status;
    if (argc != 2)
        return tidewire_usage_error("tidewire-screenshot", "one FILE.png", usage);
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "tidewire-screenshot: cannot grab the screen into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
