// CListeningDlg: "Listening", the TCP port and the address the server listens on ([Listen] of
// server.ini). It returns plain settings; the engine applies them.
#pragma once

#include "server/listensettings.h"

#include <QDialog>

class QLineEdit;

class CListeningDlg : public QDialog {
public:
    CListeningDlg(const ListenSettings& settings, QWidget* parent);

    // The settings chosen (valid once the dialog was accepted).
    ListenSettings settings() const;
    // OK takes only a port of 1 to 65535 and an address the server can listen on; otherwise the
    // box says which field holds what, and the dialog stays.
    void accept() override;

private:
    QLineEdit* m_port;
    QLineEdit* m_address;
};
