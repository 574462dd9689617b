// CWebViewerDlg: "Web Viewer" (TCP-IP > Web Viewer...), the browser door's [Web] settings: on or
// off, address and port, the HTTPS certificate and key, whether browsers may type, and the access
// link with Copy and Renew. It returns the settings as a plain value; OK refuses what the door
// could not open with (a port that is none, an address that is none, one of the two files alone, a
// file that cannot be read) with a box naming it, and the dialog stays open.
#pragma once

#include "server/web/websettings.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

class CWebViewerDlg : public QDialog {
public:
    static constexpr int kSuggestedPort = 8023;  // shown while the door is off

    explicit CWebViewerDlg(const WebSettings& settings, QWidget* parent = nullptr);

    // What was chosen; valid once the dialog was accepted. Off is port 0.
    const WebSettings& settings() const { return m_settings; }

    void accept() override;

    // The buttons' work, also reachable by tests.
    void copyLink() const;    // the link to the clipboard
    void renewToken();        // a new token, once the operator agreed
    void browse(QLineEdit* file, const QString& caption);
    static void showHelp();   // the topic "Watching in a browser"

private:
    // The fields as settings, the port as typed when it is one (else 0).
    WebSettings fields() const;
    void updateLink();
    // The box's text for what OK cannot take, empty when it can take all; `culprit` the field.
    QString refusal(QWidget*& culprit) const;

    WebSettings m_settings;
    QCheckBox* m_enabled = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_cert = nullptr;
    QLineEdit* m_key = nullptr;
    QCheckBox* m_browsersMayType = nullptr;
    QLineEdit* m_link = nullptr;
};
