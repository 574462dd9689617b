// CConnectionListDlg: the modeless "Connection List" (template 130). While shown it brings its
// report list up to date once a second from the engine's client list: address and time connected
// per client in connection order, then the client's port, bytes sent and bytes queued, whether it
// types and the bytes it typed. Clients that left in the last ten seconds follow greyed, with the
// reason they went. The list grows with the window and scrolls sideways to its last columns. It
// never changes the client list: its row menu hands the operator's choice to the view. "Close", Esc
// and the close box hide it, and only the view destroys it.
#pragma once

#include "server/connectionrow.h"
#include "server/serverenginewnd.h"
#include "server/typing/connectionrowmenu.h"

#include <QBasicTimer>
#include <QDialog>
#include <deque>
#include <functional>
#include <vector>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CConnectionListDlg : public QDialog {
public:
    static constexpr UINT kTemplateId = 130;
    static constexpr int kListId = 1000;
    static constexpr int kRefreshMs = 1000;
    enum Column { kAddress, kConnectionTime, kPort, kSent, kQueued, kTypes, kTyped, kKind, kColumns };

    explicit CConnectionListDlg(QWidget* parent = nullptr);

    // Neither is owned; set before Create.
    void SetClientList(const CServerEngineWnd::ClientList* clients, const std::deque<DroppedClient>* dropped);
    // Live connections of other doors (the browser door's), listed after the clients.
    void SetOtherRows(std::function<std::vector<ConnectionRow>()> rows) { m_otherRows = std::move(rows); }
    void setClock(WallClock clock) { m_clock = std::move(clock); }

    // Modeless creation with the view as parent; runs OnInitDialog.
    bool Create(QWidget* parent);
    void DestroyWindow();
    void RefreshList();

    QTreeWidget* listControl() const { return m_list; }
    // The menu on a client's row (exists once created).
    ConnectionRowMenu* rowMenu() const { return m_rowMenu; }

    // "%D Days, %H:%M:%S" of a time span in seconds.
    static QString formatElapsed(std::time_t seconds);

protected:
    bool OnInitDialog();
    void OnOK();
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QTreeWidgetItem* putAddress(int row, int oldCount, const QString& address);
    void putDropped(int row, int oldCount, const DroppedClient& client);
    void putLive(int row, int oldCount, std::time_t now, const ConnectionRow& client);

    const CServerEngineWnd::ClientList* m_pClientList = nullptr;
    const std::deque<DroppedClient>* m_pDropped = nullptr;
    std::function<std::vector<ConnectionRow>()> m_otherRows;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_close = nullptr;
    ConnectionRowMenu* m_rowMenu = nullptr;
    QBasicTimer m_timer;
    WallClock m_clock = [] { return std::time(nullptr); };
};
