// CAboutDlg: the "About Tidewire Server" box (dialog 100), shown modally by command 57664.
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
