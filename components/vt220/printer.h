// Where the terminal's printer bytes go. A printer whose port is a path ("office,raw,/dev/usb/lp0",
// "file,raw,/home/me/print.out") gets them appended to that file or device; otherwise they are
// piped to the spooler command "lp" (with "-d device" when a device is named), run without a
// shell, one job per burst of output (the job ends after two idle seconds). A printer that
// cannot be reached takes nothing: print() is false and the bytes are dropped.
#pragma once

#include "components/vt220/vtconfig.h"

#include <QFile>
#include <QObject>
#include <QProcess>
#include <QTimer>
#include <memory>

namespace tidewire::vt220 {

class PrinterOutput : public QObject {
public:
    explicit PrinterOutput(QObject* parent = nullptr);
    ~PrinterOutput() override;

    void setPrinter(std::optional<PrinterSetting> setting);
    bool print(std::string_view bytes);
    vt::PrinterStatus status() const;
    // Ends the current job (closes the file or the spooler's input).
    void finishJob();

    static constexpr int kJobIdleMs = 2000;

private:
    bool startJob();
    bool toFile() const { return m_setting && !m_setting->port.empty() && m_setting->port.front() == '/'; }

    std::optional<PrinterSetting> m_setting;
    QFile m_file;
    std::unique_ptr<QProcess> m_spooler;
    QTimer m_idle;
    bool m_failed = false;
};

}  // namespace tidewire::vt220
