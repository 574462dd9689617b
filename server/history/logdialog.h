// CLogDialog: "Log Device Output", the device log's settings (folder, file size, daily files,
// files kept, typed bytes). A folder that cannot take the log is refused with its reason and
// the dialog stays open; OK returns the settings as a plain value.
#pragma once

#include "server/history/logsettings.h"

#include <QDialog>

class CDeviceLog;
class QCheckBox;
class QLineEdit;
class QSpinBox;

class CLogDialog : public QDialog {
public:
    CLogDialog(const LogSettings& settings, QWidget* parent = nullptr);
    LogSettings settings() const;

    void accept() override;

private:
    QLineEdit* m_folder;
    QSpinBox* m_maxSize;  // MiB
    QCheckBox* m_daily;
    QSpinBox* m_keep;
    QCheckBox* m_typedBytes;
};

// Serial > Log Device Output...: the dialog, then the log reconfigured and the settings saved in
// server.ini (a box when they could not be).
void RunLogDialog(CDeviceLog& log, QWidget* parent);
