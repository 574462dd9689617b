// The main frame's menus ("&File", "&Serial"), accelerators (Ctrl+N, Ctrl+O) and status bar.
#include "server/mainfrm.h"

#include "platform/framework/strings.h"
#include "server/serverstrings.h"

#include <QAction>
#include <QMenuBar>
#include <QStatusBar>

CMainFrame::CMainFrame(CCmdTarget* application) : CMDIFrameWnd(application)
{
}

bool CMainFrame::LoadFrame()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(tidewire::commandAction(ID_APP_EXIT, QStringLiteral("E&xit"),
                                            QStringLiteral("Quit the application; prompts to save documents\nExit"),
                                            file));
    addCommandMenu(file);

    QMenu* serial = menuBar()->addMenu(QStringLiteral("&Serial"));
    serial->addAction(tidewire::commandAction(ID_PORT_CONFIGURATION, QStringLiteral("Port &Configuration"),
                                              tidewire::loadString(ID_PORT_CONFIGURATION), serial));
    addCommandMenu(serial);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(tidewire::commandAction(ID_APP_ABOUT, QStringLiteral("&About Tidewire Server"),
                                            QStringLiteral("Display program information, version number and copyright\nAbout"),
                                            help));
    addCommandMenu(help);

    // File New and File Open have keys but no menu items.
    QAction* fileNew = tidewire::commandAction(ID_FILE_NEW, QStringLiteral("&New"), QString(), this);
    fileNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QAction* fileOpen = tidewire::commandAction(ID_FILE_OPEN, QStringLiteral("&Open..."), QString(), this);
    fileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    for (QAction* action : {fileNew, fileOpen})
        connect(action, &QAction::triggered, this, [this, action] { routeCommand(tidewire::commandId(action)); });
    addActions({fileNew, fileOpen});

    statusBar()->showMessage(QStringLiteral("Ready"));
    resize(800, 600);
    return true;
}
