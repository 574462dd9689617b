// The "Serial Comm Setup" dialog (23230): six drop-down lists showing a configuration, turned back
// into values on OK, where the chosen port must pass the caller's check (a trial open). It works
// on a copy and returns it; ConfigureDialog runs it and keeps the copy on OK.
#pragma once

#include "server/serial/serialcommconfig.h"

#include <QDialog>
#include <functional>

class QComboBox;

enum : int {
    IDD_OX_SERIALCOMMSETUP = 23230,
    IDC_OX_PORT = 23231,
    IDC_OX_BAUDRATE = 23232,
    IDC_OX_DATABITS = 23233,
    IDC_OX_PARITY = 23234,
    IDC_OX_STOPBITS = 23235,
    IDC_OX_FLOWCONTROL = 23236,
};

class CSerialCommSetupDlg : public QDialog {
public:
    // Whether the chosen configuration's port can be had; asked when OK is pressed.
    using PortCheck = std::function<bool(const COXSerialCommConfig&)>;

    CSerialCommSetupDlg(const COXSerialCommConfig& config, PortCheck portAvailable,
                        QWidget* owner = nullptr);

    // The configuration as the lists gave it at OK; the one passed in until then.
    const COXSerialCommConfig& config() const { return m_config; }

    // The list with control id `id` (IDC_OX_PORT ... IDC_OX_FLOWCONTROL); null for others.
    QComboBox* list(int id) const;

    // OK: the selections become values; a port that fails the check keeps the dialog open.
    void accept() override;

private:
    QComboBox* addList(int id, const QString& label, const QStringList& entries);
    void showValues();
    COXSerialCommConfig chosenValues() const;

    COXSerialCommConfig m_config;
    PortCheck m_portAvailable;
};

// Runs the dialog modally on a copy of `config`; on OK (IDOK) `config` takes the copy over, on
// Cancel (IDCANCEL) nothing changes. An empty caption keeps the dialog's title. Centred on
// `owner`, or on the active window.
int ConfigureDialog(COXSerialCommConfig& config, const QString& caption,
                    CSerialCommSetupDlg::PortCheck portAvailable, QWidget* owner = nullptr);

// The settings among `fields` (tidewire::LineField bits) as the dialog names them, joined by ", ":
// "Data Bits 4, Parity Even".
QString DescribeSettings(const COXSerialCommConfig& config, unsigned fields);
