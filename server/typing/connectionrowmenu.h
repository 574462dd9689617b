// ConnectionRowMenu: the connection list's menu on a client's row: "Allow Typing", "Watch Only",
// "Disconnect". It names the row's client by peer address and port (unique among live
// connections) and hands the choice to whoever owns the clients; the list itself changes nothing.
#pragma once

#include "platform/base/wintypes.h"

#include <QMenu>
#include <QString>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

enum class RowAction { AllowTyping, WatchOnly, Disconnect };

class ConnectionRowMenu : public QMenu {
public:
    using Handler = std::function<void(const QString& address, UINT port, RowAction action)>;
    // Opens on `list`'s rows for which `isClientRow` holds, reading the address and port from
    // those two columns.
    ConnectionRowMenu(QTreeWidget* list, int addressColumn, int portColumn,
                      std::function<bool(const QTreeWidgetItem*)> isClientRow);

    void setHandler(Handler handler) { m_handler = std::move(handler); }

private:
    void openAt(const QPoint& position);

    QTreeWidget* m_list;
    int m_addressColumn;
    int m_portColumn;
    std::function<bool(const QTreeWidgetItem*)> m_isClientRow;
    Handler m_handler;
    QString m_address;  // the row the menu was opened on
    UINT m_port = 0;
};
