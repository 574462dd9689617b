// The server address dialog, laid out in dialog units.
#include "client/serverinfodlg.h"

#include "client/clientstrings.h"
#include "client/settings.h"
#include "platform/framework/dialogunits.h"
#include "platform/framework/messagebox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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
