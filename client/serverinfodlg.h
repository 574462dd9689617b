// CServerInfoDlg: dialog 131, "Server Info". It opens with the stored "IP Address" and OK stores
// the field's text as it is (an empty field included); Cancel stores nothing.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

class CServerInfoDlg : public QDialog {
public:
    explicit CServerInfoDlg(QWidget* parent = nullptr);

    // The server address: the edit control 1000's text.
    QString m_serverAddress;

    int exec() override;

protected:
    bool OnInitDialog();
    void OnOK();

private:
    QLineEdit* m_edit = nullptr;
};
