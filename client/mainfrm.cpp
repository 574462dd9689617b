// The main frame's bars, menu and keys.
#include "client/mainfrm.h"

#include "client/clientstrings.h"
#include "client/programicon.h"
#include "platform/framework/strings.h"

#include <QAction>
#include <QActionGroup>
#include <QMenuBar>
#include <QToolBar>

namespace {

QAction* command(UINT id, const char* text, QObject* parent)
{
    return tidewire::commandAction(id, QString::fromUtf8(text), tidewire::loadString(id), parent);
}

}  // namespace

CMainFrame::CMainFrame(CCmdTarget* application) : CFrameWnd(application)
{
    setWindowIcon(programIcon());
}

int CMainFrame::OnCreate()
{
    if (CFrameWnd::OnCreate() == -1)
        return -1;
    createMenu();
    if (!createToolBar() || !createStatusBar())
        return -1;
    createAccelerators();
    resize(800, 600);
    return 0;
}

void CMainFrame::createMenu()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(command(ID_FILE_CONNECT, "&Connect", file));
    file->addAction(command(ID_FILE_DISCONNECT, "&Disconnect", file));
    QAction* reconnect = command(ID_FILE_RECONNECT, "&Reconnect Automatically", file);
    reconnect->setCheckable(true);
    file->addAction(reconnect);
    file->addSeparator();
    file->addAction(command(ID_FILE_SAVE_SCREEN, "Save &Screen As...", file));
    file->addAction(command(ID_FILE_SAVE_HISTORY, "Save &History As...", file));
    file->addSeparator();
    file->addAction(command(ID_APP_EXIT, "E&xit", file));

    QMenu* tcpip = menuBar()->addMenu(QStringLiteral("TCP-&IP"));
    tcpip->addAction(command(ID_TCPIP_SERVERINFO, "&Server Info", tcpip));

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->addAction(command(ID_OPTIONS_COLORS, "&Colors...", options));
    // Character Encoding: two radio items, checked as the terminal's configuration says.
    QMenu* encoding = options->addMenu(QStringLiteral("Character &Encoding"));
    auto* choices = new QActionGroup(encoding);
    for (QAction* item : {command(ID_ENCODING_DEC, "&DEC 8-bit", encoding), command(ID_ENCODING_UTF8, "&UTF-8", encoding)}) {
        item->setCheckable(true);
        choices->addAction(item);
        encoding->addAction(item);
    }

    QMenu* keyGuard = menuBar()->addMenu(QStringLiteral("&KeyGuard"));
    for (QAction* action : {command(ID_KEYGUARD_ON, "&On", keyGuard), command(ID_KEYGUARD_OFF, "O&ff", keyGuard)}) {
        action->setCheckable(true);
        keyGuard->addAction(action);
    }

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(command(ID_HELP_CONTENTS, "&Contents", help));
    help->addSeparator();
    help->addAction(command(ID_APP_ABOUT, "&About Tidewire Client", help));

    for (QMenu* menu : {file, tcpip, options, encoding, keyGuard, help})
        addCommandMenu(menu);
}

bool CMainFrame::createToolBar()
{
    m_wndToolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_wndToolBar->setObjectName(QString::number(AFX_IDW_TOOLBAR));
    m_wndToolBar->setIconSize(QSize(17, 15));
    m_wndToolBar->setMovable(true);  // the gripper: it docks on any side
    m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    for (UINT id : {ID_FILE_CONNECT, ID_FILE_DISCONNECT, ID_TCPIP_SERVERINFO, ID_OPTIONS_COLORS}) {
        QAction* action = tidewire::commandAction(id, tidewire::loadString(id).section(QLatin1Char('\n'), 1),
                                                  tidewire::loadString(id), m_wndToolBar);
        action->setIcon(toolbarButton(id));
        m_wndToolBar->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    addCommandToolBar(m_wndToolBar);
    return true;
}

bool CMainFrame::createStatusBar()
{
    m_wndStatusBar = new CStatusBar(this);
    m_wndStatusBar->setObjectName(QString::number(AFX_IDW_STATUS_BAR));
    setStatusBar(m_wndStatusBar);
    if (!m_wndStatusBar->SetIndicators({0, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}))
        return false;
    // Fly-by prompts show over the message pane, and it shows the connection state between.
    m_state = tidewire::loadString(AFX_IDS_IDLEMESSAGE);
    m_wndStatusBar->setIdleMessage(m_state);
    return true;
}

// Accelerators 128. The edit and pane keys have no handler here: the frame takes them, as the
// original accelerator table did, and nothing happens.
void CMainFrame::createAccelerators()
{
    const struct {
        QKeyCombination key;
        UINT id;
    } keys[] {
        {Qt::CTRL | Qt::Key_N, ID_FILE_NEW},         {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},
        {Qt::CTRL | Qt::Key_S, ID_FILE_SAVE},        {Qt::CTRL | Qt::Key_P, ID_FILE_PRINT},
        {Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO},        {Qt::CTRL | Qt::Key_X, ID_EDIT_CUT},
        {Qt::CTRL | Qt::Key_C, ID_EDIT_COPY},        {Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE},
        {Qt::ALT | Qt::Key_Backspace, ID_EDIT_UNDO}, {Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT},
        {Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY},   {Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE},
        {QKeyCombination(Qt::Key_F6), ID_NEXT_PANE}, {Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE},
    };
    for (const auto& [key, id] : keys) {
        QAction* action = tidewire::commandAction(id, QString(), QString(), this);
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::WindowShortcut);
        addCommandKey(action);
    }
}

void CMainFrame::ShowConnectionState(bool connected, const QString& address, bool keyGuard, const QString& retrying)
{
    const QString connection = connected          ? QStringLiteral("Connected to ") + address
                               : retrying.isEmpty() ? QStringLiteral("Disconnected")
                                                    : QStringLiteral("Reconnecting to ") + address + QStringLiteral(", ") + retrying;
    const QString typing = keyGuard ? QStringLiteral("KeyGuard on: watching only")
                                    : QStringLiteral("KeyGuard off: typing goes to the device");
    m_state = connection + QStringLiteral("  |  ") + typing;
    if (m_wndStatusBar)
        m_wndStatusBar->setIdleMessage(m_state);
    updateToolBars();
}

void CMainFrame::ShowNotice(const QString& text)
{
    if (m_wndStatusBar)
        m_wndStatusBar->showMessage(text);
}

QString CMainFrame::noticeText() const
{
    return m_wndStatusBar ? m_wndStatusBar->currentMessage() : QString();
}
