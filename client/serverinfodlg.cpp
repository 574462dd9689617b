// The server address dialog, laid out in dialog units, with the list of announced servers.
#include "client/serverinfodlg.h"

#include "client/clientstrings.h"
#include "client/serveraddress.h"
#include "client/settings.h"
#include "platform/dnssd/tidewireservice.h"
#include "platform/framework/dialogunits.h"
#include "platform/framework/messagebox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

constexpr int kListWidth = 230;  // dialog units: the list beside the field
constexpr int kListHeight = 100;

// "192.168.1.20", or "192.168.1.20:5024" for a server on a port of its own.
QString addressText(const tidewire::dnssd::FoundService& server)
{
    const QString address = QString::fromStdString(server.address);
    return server.port == kDefaultServerPort ? address : QStringLiteral("%1:%2").arg(address).arg(server.port);
}

// "9600 8N1", then what differs from the usual: ", flow rtscts", ", typing none".
QString settingsText(const tidewire::dnssd::FoundService& server)
{
    using namespace tidewire::dnssd;
    QString text = QString::fromStdString(server.value(kLineKey));
    const std::string flow = server.value(kFlowKey);
    if (!flow.empty() && flow != "none")
        text += QStringLiteral(", flow ") + QString::fromStdString(flow);
    const std::string typing = server.value(kTypingKey);
    if (!typing.empty() && typing != "all")
        text += QStringLiteral(", typing ") + QString::fromStdString(typing);
    return text;
}

}  // namespace

CServerInfoDlg::CServerInfoDlg(QWidget* parent) : QDialog(parent)
{
    using tidewire::fromDialogUnits;
    setWindowTitle(QStringLiteral("Server Info"));
    setModal(true);
    const QFont dialogFont = font();
    setFixedSize(fromDialogUnits(dialogFont, 0, 0, 186, 55).size());

    auto* label = new QLabel(QStringLiteral("Server IP Address:"), this);
    label->setGeometry(fromDialogUnits(dialogFont, 29, 15, 60, 8));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::number(IDC_SERVER_ADDRESS));
    m_edit->setGeometry(fromDialogUnits(dialogFont, 93, 12, 64, 14));
    label->setBuddy(m_edit);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(fromDialogUnits(dialogFont, 35, 34, 50, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setGeometry(fromDialogUnits(dialogFont, 101, 34, 50, 14));
    tidewire::widenToText(this, {label}, {m_edit});
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_browser = std::make_unique<tidewire::dnssd::ServiceBrowser>(tidewire::dnssd::kTidewireServiceType,
                                                                  [this] { showServers(); });
}

CServerInfoDlg::~CServerInfoDlg() = default;

// The list is made with the first server found (the dialog grows to its right) and stays.
void CServerInfoDlg::showServers()
{
    if (!m_servers) {
        if (m_browser->services().empty())
            return;
        makeServerList();
    }
    const QSignalBlocker quiet(m_servers);  // refilling chooses nothing
    m_servers->clear();
    for (const auto& server : m_browser->services())
        m_servers->addTopLevelItem(new QTreeWidgetItem(
            {addressText(server), QString::fromStdString(server.value(tidewire::dnssd::kComPortKey)),
             settingsText(server)}));
    m_servers->resizeColumnToContents(ServerColumnAddress);
}

void CServerInfoDlg::makeServerList()
{
    using tidewire::fromDialogUnits;
    const QFont dialogFont = font();
    const QRect units = fromDialogUnits(dialogFont, 0, 4, kListWidth, kListHeight);
    const QRect labelArea = fromDialogUnits(dialogFont, 0, 4, kListWidth, 8);
    const QRect listArea = fromDialogUnits(dialogFont, 0, 14, kListWidth, kListHeight - 18);
    const int left = width();
    auto* label = new QLabel(QStringLiteral("Servers on the network:"), this);
    label->setGeometry(labelArea.translated(left, 0));
    m_servers = new QTreeWidget(this);
    m_servers->setObjectName(QLatin1String(kServerListName));
    m_servers->setHeaderLabels({QStringLiteral("Server"), QStringLiteral("COM Port"), QStringLiteral("Settings")});
    m_servers->setRootIsDecorated(false);
    m_servers->setGeometry(listArea.translated(left, 0));
    label->setBuddy(m_servers);
    connect(m_servers, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { choose(item); });
    connect(m_servers, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        choose(item);
        OnOK();
    });
    setFixedSize(left + units.width() + fromDialogUnits(dialogFont, 0, 0, 7, 0).width(),
                 std::max(height(), units.bottom()));
    label->show();
    m_servers->show();
}

void CServerInfoDlg::choose(QTreeWidgetItem* item)
{
    if (item)
        m_edit->setText(item->text(ServerColumnAddress));
}

int CServerInfoDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

bool CServerInfoDlg::OnInitDialog()
{
    std::string stored;
    if (ReadSetting(clientSettingNames().ipAddress.get(), stored))
        m_serverAddress = QString::fromLatin1(stored.c_str());
    m_edit->setText(m_serverAddress);
    m_edit->setFocus();
    return true;
}

void CServerInfoDlg::OnOK()
{
    m_serverAddress = m_edit->text();
    try {
        WriteStringSetting(clientSettingNames().ipAddress.get(), m_serverAddress.toLatin1().toStdString());
    } catch (const ComError& error) {
        tidewire::messageBox(QString::fromLatin1(registryWriteErrorText(error).c_str()), MB_OK);
    }
    accept();
}
