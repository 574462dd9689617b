// The "Listening" dialog of TCP-IP > Listening...
#include "server/listeningdlg.h"

#include "platform/framework/messagebox.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

CListeningDlg::CListeningDlg(const ListenSettings& settings, QWidget* parent)
    : QDialog(parent), m_port(new QLineEdit(QString::number(settings.port), this)),
      m_address(new QLineEdit(settings.address, this))
{
    setWindowTitle(QStringLiteral("Listening"));
    m_port->setObjectName(QStringLiteral("port"));
    m_address->setObjectName(QStringLiteral("address"));
    m_address->setPlaceholderText(QStringLiteral("every IPv4 address"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("TCP &port:"), m_port);
    form->addRow(QStringLiteral("&Address:"), m_address);
    form->addRow(new QLabel(QStringLiteral("Empty: every IPv4 address; :: every IPv6 and IPv4 address;\n"
                                           "127.0.0.1 this machine only. Connected clients stay."),
                            this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CListeningDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CListeningDlg::reject);
    form->addRow(buttons);
}

ListenSettings CListeningDlg::settings() const
{
    ListenSettings chosen;
    chosen.port = ParseListenPort(m_port->text().trimmed()).value_or(kDefaultListenPort);
    chosen.address = m_address->text().trimmed();
    return chosen;
}

void CListeningDlg::accept()
{
    const QString port = m_port->text().trimmed();
    const QString address = m_address->text().trimmed();
    if (!ParseListenPort(port)) {
        tidewire::messageBox(QStringLiteral("\"%1\" is not a TCP port (1 to 65535).").arg(port), MB_OK | MB_ICONWARNING);
        m_port->setFocus();
        return;
    }
    if (!IsListenAddress(address)) {
        tidewire::messageBox(QStringLiteral("\"%1\" is not a numeric IPv4 address or \"::\".").arg(address),
                             MB_OK | MB_ICONWARNING);
        m_address->setFocus();
        return;
    }
    QDialog::accept();
}
