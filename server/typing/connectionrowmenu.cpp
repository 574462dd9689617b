// The row menu of the connection list.
#include "server/typing/connectionrowmenu.h"

#include <QTreeWidget>

ConnectionRowMenu::ConnectionRowMenu(QTreeWidget* list, int addressColumn, int portColumn,
                                     std::function<bool(const QTreeWidgetItem*)> isClientRow)
    : QMenu(list), m_list(list), m_addressColumn(addressColumn), m_portColumn(portColumn),
      m_isClientRow(std::move(isClientRow))
{
    const std::pair<const char*, RowAction> items[] = {
        {"Allow Typing", RowAction::AllowTyping},
        {"Watch Only", RowAction::WatchOnly},
        {"Disconnect", RowAction::Disconnect},
    };
    for (const auto& [text, action] : items)
        addAction(QString::fromLatin1(text), this, [this, action = action] {
            if (m_handler)
                m_handler(m_address, m_port, action);
        });
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, &ConnectionRowMenu::openAt);
}

void ConnectionRowMenu::openAt(const QPoint& position)
{
    const QTreeWidgetItem* row = m_list->itemAt(position);
    if (!row || !m_isClientRow(row))
        return;
    m_address = row->text(m_addressColumn);
    m_port = row->text(m_portColumn).toUInt();
    popup(m_list->viewport()->mapToGlobal(position));
}
