// The main frame's bars, menus and accelerators.
#include "server/mainfrm.h"

#include "platform/framework/strings.h"
#include "server/serverstrings.h"
#include "server/serverimages.h"

#include <QAction>
#include <QActionGroup>
#include <QMdiArea>
#include <QMenuBar>
#include <QToolBar>

namespace {

QAction* command(UINT id, const QString& text, QObject* parent)
{
    return tidewire::commandAction(id, text, tidewire::loadString(id), parent);
}

}  // namespace

CMainFrame::CMainFrame(CCmdTarget* application) : CMDIFrameWnd(application)
{
}

bool CMainFrame::LoadFrame()
{
    if (!createToolBar() || !createStatusBar())
        return false;
    m_menu128 = buildMenu(false);
    m_menu129 = buildMenu(true);
    showDocumentMenu(false);
    // Menu 129 belongs to the server document: it is up while a document window is.
    connect(mdiArea(), &QMdiArea::subWindowActivated, this,
            [this] { showDocumentMenu(!mdiArea()->subWindowList().isEmpty()); });
    addAccelerators();
    resize(800, 600);
    return true;
}

bool CMainFrame::createToolBar()
{
    m_pToolBar = new QToolBar(QStringLiteral("Standard"), this);
    m_pToolBar->setObjectName(QStringLiteral("toolbar59392"));
    m_pToolBar->setIconSize(QSize(kToolBarImageWidth, kToolBarImageHeight));
    m_pToolBar->setMovable(true);  // the gripper
    m_pToolBar->setFloatable(true);
    m_pToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    for (UINT id : {ID_PORT_CONFIGURATION, ID_CONNECTIONS, ID_COLORS}) {
        QAction* button = command(id, QString(), m_pToolBar);
        button->setIcon(toolBarImage(id));
        button->setText(button->toolTip());
        m_pToolBar->addAction(button);
    }
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
    addCommandToolBar(m_pToolBar);
    bindControlBar(ID_VIEW_TOOLBAR, m_pToolBar);
    return true;
}

bool CMainFrame::createStatusBar()
{
    m_pStatusBar = new CStatusBar(this);
    m_pStatusBar->setObjectName(QStringLiteral("statusbar59393"));
    setStatusBar(m_pStatusBar);
    if (!m_pStatusBar->SetIndicators({0, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}))
        return false;
    m_pStatusBar->setIdleMessage(tidewire::loadString(AFX_IDS_IDLEMESSAGE));
    bindControlBar(ID_VIEW_STATUS_BAR, m_pStatusBar);
    return true;
}

// Menu 128 (no document) or 129 (the server document): the same items, 129 with "&Options"
// and its own "TCP-&IP" mnemonic.
QList<QMenu*> CMainFrame::buildMenu(bool documentMenu)
{
    QList<QMenu*> menus;
    auto popup = [&](const QString& title, std::initializer_list<std::pair<UINT, const char*>> items) {
        auto* menu = new QMenu(title, this);
        for (const auto& [id, text] : items) {
            if (id == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* item = command(id, QString::fromUtf8(text), menu);
            item->setCheckable(id == ID_VIEW_TOOLBAR || id == ID_VIEW_STATUS_BAR || id == ID_REDRAW_REQUEST
                                || id == ID_REPLAY_SCREEN);
            menu->addAction(item);
        }
        addCommandMenu(menu);
        menus.append(menu);
    };
    popup(QStringLiteral("&File"), {{ID_APP_EXIT, "E&xit"}});
    popup(QStringLiteral("&Serial"),
          {{ID_PORT_CONFIGURATION, "Port &Configuration"},
           {ID_REDRAW_REQUEST, "Send &Redraw Request on Connect"},
           {ID_SEND_BREAK, "Send &Break"},
           {ID_LOG_DEVICE_OUTPUT, "&Log Device Output..."}});
    popup(documentMenu ? QStringLiteral("TCP-&IP") : QStringLiteral("&TCP-IP"),
          {{ID_CONNECTIONS, "&Connections"}, {ID_TYPING, "&Typing..."}, {ID_LISTENING, "&Listening..."},
           {ID_WEB_VIEWER, "&Web Viewer..."},
           {ID_REPLAY_SCREEN, "&Replay Screen to New Clients"}});
    if (documentMenu) {
        popup(QStringLiteral("&Options"), {{ID_COLORS, "&Colors..."}});
        addEncodingMenu(menus.back());
    }
    popup(QStringLiteral("&View"), {{ID_VIEW_TOOLBAR, "&Toolbar"}, {ID_VIEW_STATUS_BAR, "&Status Bar"}});
    popup(QStringLiteral("&Help"), {{ID_HELP_CONTENTS, "&Contents"}, {0, nullptr}, {ID_APP_ABOUT, "&About Tidewire Server"}});
    return menus;
}

// Options > Character Encoding: two radio items, checked as the terminal's configuration says.
void CMainFrame::addEncodingMenu(QMenu* options)
{
    QMenu* encoding = options->addMenu(QStringLiteral("Character &Encoding"));
    auto* choices = new QActionGroup(encoding);
    for (const auto& [id, text] : {std::pair {ID_ENCODING_DEC, "&DEC 8-bit"}, std::pair {ID_ENCODING_UTF8, "&UTF-8"}}) {
        QAction* item = command(id, QString::fromUtf8(text), encoding);
        item->setCheckable(true);
        choices->addAction(item);
        encoding->addAction(item);
    }
    addCommandMenu(encoding);
}

void CMainFrame::showDocumentMenu(bool documentOpen)
{
    if (m_documentMenuShown == documentOpen && !menuBar()->actions().isEmpty())
        return;
    m_documentMenuShown = documentOpen;
    menuBar()->clear();
    for (QMenu* menu : documentOpen ? m_menu129 : m_menu128)
        menuBar()->addMenu(menu);
}

// Accelerator table 128: the framework's file and editing keys. They route like menu choices;
// the edit and pane commands have no handler here and do nothing. While the terminal has the
// focus it keeps the keys it sends to the device (its Ctrl+Break is caught by the view).
void CMainFrame::addAccelerators()
{
    const struct {
        UINT id;
        QList<QKeySequence> keys;
    } table[] = {
        {ID_FILE_NEW, {QKeySequence(Qt::CTRL | Qt::Key_N)}},
        {ID_FILE_OPEN, {QKeySequence(Qt::CTRL | Qt::Key_O)}},
        {ID_FILE_SAVE, {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {ID_FILE_PRINT, {QKeySequence(Qt::CTRL | Qt::Key_P)}},
        {ID_EDIT_UNDO, {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}},
        {ID_EDIT_CUT, {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}},
        {ID_EDIT_COPY, {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
        {ID_EDIT_PASTE, {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
        {ID_NEXT_PANE, {QKeySequence(Qt::Key_F6)}},
        {ID_PREV_PANE, {QKeySequence(Qt::SHIFT | Qt::Key_F6)}},
        {ID_SEND_BREAK, {QKeySequence(Qt::CTRL | Qt::Key_Pause)}},
    };
    for (const auto& entry : table) {
        QAction* accelerator = command(entry.id, QString(), this);
        accelerator->setShortcuts(entry.keys);
        accelerator->setObjectName(QStringLiteral("accelerator%1").arg(entry.id));
        addCommandKey(accelerator);
    }
}
