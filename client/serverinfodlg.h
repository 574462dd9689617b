// CServerInfoDlg: dialog 131, "Server Info". It opens with the stored "IP Address" and OK stores
// the field's text as it is (an empty field included); Cancel stores nothing. Beside the field it
// lists the Tidewire servers the network announces (DNS-SD), once it has found one: choosing a
// server puts its address (and its port when not 5023) into the field. Where nothing is found,
// the dialog is the plain one.
#pragma once

#include "platform/dnssd/servicebrowser.h"

#include <QDialog>
#include <QString>
#include <memory>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class CServerInfoDlg : public QDialog {
public:
    explicit CServerInfoDlg(QWidget* parent = nullptr);
    ~CServerInfoDlg() override;

    // The server address: the edit control 1000's text.
    QString m_serverAddress;

    int exec() override;

    // The list's object name, and its columns.
    static constexpr char kServerListName[] = "servers";
    enum ServerColumn { ServerColumnAddress, ServerColumnComPort, ServerColumnSettings };

protected:
    bool OnInitDialog();
    void OnOK();

private:
    void showServers();
    void makeServerList();
    void choose(QTreeWidgetItem* item);

    QLineEdit* m_edit = nullptr;
    QTreeWidget* m_servers = nullptr;  // made with the first server found
    std::unique_ptr<tidewire::dnssd::ServiceBrowser> m_browser;
};
