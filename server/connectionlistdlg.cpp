// The connection list: its template, its columns and the once-a-second refresh.
#include "server/connectionlistdlg.h"

#include "platform/framework/dialogunits.h"

#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimerEvent>
#include <QTreeWidget>

namespace {

const QString kNoClients = QStringLiteral("No clients connected");
constexpr int kGreyedRole = Qt::UserRole + 1;

// A dropped client's row is drawn in the disabled text colour; a live row in the normal one.
void setGreyed(QTreeWidgetItem* row, bool greyed, const QPalette& palette)
{
    if (row->data(0, kGreyedRole).toBool() == greyed)
        return;
    row->setData(0, kGreyedRole, greyed);
    const QBrush brush = palette.brush(greyed ? QPalette::Disabled : QPalette::Active, QPalette::Text);
    for (int column = 0; column < row->columnCount(); ++column)
        row->setForeground(column, brush);
}

void putTyping(QTreeWidgetItem* row, const ClientTyping& typing)
{
    row->setText(CConnectionListDlg::kTypes, typesText(typing));
    row->setText(CConnectionListDlg::kTyped, QString::number(typing.typed));
}

}  // namespace

CConnectionListDlg::CConnectionListDlg(QWidget* parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void CConnectionListDlg::SetClientList(const CServerEngineWnd::ClientList* clients,
                                       const std::deque<DroppedClient>* dropped)
{
    m_pClientList = clients;
    m_pDropped = dropped;
}

bool CConnectionListDlg::Create(QWidget* parent)
{
    // A parented dialog stays a window of its own, above the view's frame.
    setParent(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Connection List"));
    setModal(false);
    using tidewire::fromDialogUnits;
    const QFont dialogFont = font();
    // The template's size is the smallest; a larger window gives the list all the room it gains.
    setMinimumSize(fromDialogUnits(dialogFont, 0, 0, 289, 129).size());
    resize(minimumSize());

    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setGeometry(fromDialogUnits(dialogFont, 119, 108, 50, 14));
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, [this] { OnOK(); });

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setGeometry(fromDialogUnits(dialogFont, 7, 7, 275, 95));
    // The columns are wider than the list: it scrolls sideways to the last of them.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setFrameShape(QFrame::Box);
    m_rowMenu = new ConnectionRowMenu(m_list, kAddress, kPort, [](const QTreeWidgetItem* row) {
        return !row->data(0, kGreyedRole).toBool() && !row->text(kPort).isEmpty();
    });
    return OnInitDialog();
}

bool CConnectionListDlg::OnInitDialog()
{
    const int half = m_list->frameGeometry().width() / 2;
    m_list->setColumnCount(kColumns);
    m_list->setHeaderLabels({QStringLiteral("IP Address"), QStringLiteral("Connection Time"),
                             QStringLiteral("Port"), QStringLiteral("Sent"), QStringLiteral("Queued"),
                             QStringLiteral("Types"), QStringLiteral("Typed"), QStringLiteral("Kind")});
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setDefaultAlignment(Qt::AlignLeft);
    m_list->setColumnWidth(kAddress, half);
    m_list->setColumnWidth(kConnectionTime, half);
    m_list->headerItem()->setToolTip(kQueued, QStringLiteral("Bytes waiting for the client, of at most 10000"));
    m_list->headerItem()->setToolTip(kTyped, QStringLiteral("Bytes of the client that went to the device"));
    return true;
}

// The refresh timer ticks only while the list can be seen, which is the only time a tick does
// anything: a hidden list costs a server with thousands of idle clients no wake-ups.
void CConnectionListDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_timer.start(kRefreshMs, this);
}

// The template's layout grown by what the window gained over its size: the list takes it all, the
// button stays centred under it.
void CConnectionListDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (!m_list)
        return;
    using tidewire::fromDialogUnits;
    const int wider = width() - minimumWidth();
    const int taller = height() - minimumHeight();
    m_list->setGeometry(fromDialogUnits(font(), 7, 7, 275, 95).adjusted(0, 0, wider, taller));
    m_close->setGeometry(fromDialogUnits(font(), 119, 108, 50, 14).translated(wider / 2, taller));
}

void CConnectionListDlg::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QDialog::hideEvent(event);
}

void CConnectionListDlg::OnOK()
{
    hide();
}

void CConnectionListDlg::DestroyWindow()
{
    m_timer.stop();
    hide();
    m_pClientList = nullptr;
    m_pDropped = nullptr;
}

void CConnectionListDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        RefreshList();
    QDialog::timerEvent(event);
}

QString CConnectionListDlg::formatElapsed(std::time_t seconds)
{
    // A clock set back would give a negative span; it shows as just connected.
    const long long span = seconds < 0 ? 0 : static_cast<long long>(seconds);
    return QStringLiteral("%1 Days, %2:%3:%4")
        .arg(span / 86400)
        .arg(span / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(span / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(span % 60, 2, 10, QLatin1Char('0'));
}

// Row `row` with `address` in its first column, written only when it differs; a row past the
// old count is inserted. Null when the row can't be had.
QTreeWidgetItem* CConnectionListDlg::putAddress(int row, int oldCount, const QString& address)
{
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    const QString shown = item ? item->text(kAddress) : QString();
    if (shown != address) {
        if (row < oldCount) {
            item->setText(kAddress, address);
        } else {
            item = new QTreeWidgetItem(QStringList {address});
            m_list->insertTopLevelItem(std::min(row, m_list->topLevelItemCount()), item);
        }
    }
    return item;
}

void CConnectionListDlg::putDropped(int row, int oldCount, const DroppedClient& client)
{
    QTreeWidgetItem* item = putAddress(row, oldCount, client.address);
    if (!item)
        return;
    item->setText(kConnectionTime, closeReasonText(client.reason));
    item->setText(kPort, QString::number(client.port));
    item->setText(kSent, QString::number(client.sent));
    item->setText(kQueued, QString::number(client.queued));
    putTyping(item, client.typing);
    item->setText(kKind, client.kind);
    setGreyed(item, true, palette());
}

void CConnectionListDlg::putLive(int row, int oldCount, std::time_t now, const ConnectionRow& client)
{
    QTreeWidgetItem* item = putAddress(row, oldCount, client.address);
    if (!item)
        return;
    item->setText(kConnectionTime, formatElapsed(now - client.connected));
    item->setText(kPort, QString::number(client.port));
    item->setText(kSent, QString::number(client.sent));
    item->setToolTip(kSent, client.sentTip);
    item->setText(kQueued, QString::number(client.queued));
    item->setText(kTypes, client.types);
    item->setText(kTyped, QString::number(client.typed));
    item->setText(kKind, client.kind);
    setGreyed(item, false, palette());
}

void CConnectionListDlg::RefreshList()
{
    if (!isVisible() || !m_pClientList)
        return;
    const int n = m_list->topLevelItemCount();
    int j = 0;
    const std::time_t now = m_clock();
    const std::vector<ConnectionRow> others = m_otherRows ? m_otherRows() : std::vector<ConnectionRow>();
    if (m_pClientList->empty() && others.empty()) {
        if (n == 0) {
            m_list->insertTopLevelItem(0, new QTreeWidgetItem(QStringList {kNoClients}));
        } else {
            QTreeWidgetItem* first = m_list->topLevelItem(0);
            if (first->text(kAddress) != kNoClients)
                first->setText(kAddress, kNoClients);
            for (int column = kConnectionTime; column < kColumns; ++column)
                if (!first->text(column).isEmpty())
                    first->setText(column, QString());
        }
        setGreyed(m_list->topLevelItem(0), false, palette());
        j = 1;
    } else {
        for (const auto& client : *m_pClientList) {
            if (!client)
                continue;
            QString address;
            UINT port = 0;
            if (!client->GetPeerName(address, port)) {
                ++j;  // the row keeps what it showed
                continue;
            }
            const CRingBuffer* queue = client->GetSendBuffer();
            putLive(j++, n, now, {address, port, client->m_connectionTime, client->m_bytesSent, queue ? queue->count() : 0,
                                  typesText(client->m_typing), client->m_typing.typed, client->Kind(), QString()});
        }
        for (const ConnectionRow& row : others)
            putLive(j++, n, now, row);
    }
    if (m_pDropped)
        for (const DroppedClient& client : *m_pDropped)
            if (now - client.dropped < CServerEngineWnd::kDroppedKeptSeconds)
                putDropped(j++, n, client);
    for (int row = n - 1; row >= j; --row)
        delete m_list->takeTopLevelItem(row);
}
