// CAboutDlg: dialog 100, "About Tidewire Client", shown by command 57664.
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
