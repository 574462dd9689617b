// The "Log Device Output" dialog.
#include "server/history/logdialog.h"

#include "server/history/devicelog.h"
#include "server/serversettings.h"

#include "platform/framework/messagebox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

CLogDialog::CLogDialog(const LogSettings& settings, QWidget* parent)
    : QDialog(parent),
      m_folder(new QLineEdit(QString::fromLocal8Bit(settings.folder.c_str()), this)),
      m_maxSize(new QSpinBox(this)),
      m_daily(new QCheckBox(QStringLiteral("A new file every &day"), this)),
      m_keep(new QSpinBox(this)),
      m_typedBytes(new QCheckBox(QStringLiteral("Log the bytes clients &type, not only their count"), this))
{
    setWindowTitle(QStringLiteral("Log Device Output"));
    setModal(true);
    m_folder->setPlaceholderText(QStringLiteral("empty: no log"));
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(this, windowTitle(), m_folder->text());
        if (!chosen.isEmpty())
            m_folder->setText(chosen);
    });
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(browse);
    m_maxSize->setRange(1, 4096);
    m_maxSize->setSuffix(QStringLiteral(" MiB"));
    m_maxSize->setValue(static_cast<int>(std::clamp<std::uint64_t>(settings.maxSize >> 20, 1, 4096)));
    m_daily->setChecked(settings.daily);
    m_keep->setRange(1, 100000);
    m_keep->setValue(settings.keep);
    m_typedBytes->setChecked(settings.typedBytes);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("&Folder:"), folderRow);
    form->addRow(QStringLiteral("&Largest file:"), m_maxSize);
    form->addRow(QString(), m_daily);
    form->addRow(QStringLiteral("Files &kept:"), m_keep);
    form->addRow(QString(), m_typedBytes);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLogDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CLogDialog::reject);
    form->addRow(buttons);
}

LogSettings CLogDialog::settings() const
{
    LogSettings s;
    s.folder = m_folder->text().trimmed().toLocal8Bit().toStdString();
    s.maxSize = static_cast<std::uint64_t>(m_maxSize->value()) << 20;
    s.daily = m_daily->isChecked();
    s.keep = m_keep->value();
    s.typedBytes = m_typedBytes->isChecked();
    return s;
}

void CLogDialog::accept()
{
    const std::string refused = RefuseLogFolder(settings().folder);
    if (!refused.empty()) {
        tidewire::messageBox(QString::fromLocal8Bit(refused.c_str()), MB_OK | MB_ICONWARNING);
        return;
    }
    QDialog::accept();
}

void RunLogDialog(CDeviceLog& log, QWidget* parent)
{
    CLogDialog dialog(log.settings(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const LogSettings chosen = dialog.settings();
    if (const std::string refused = log.configure(chosen); !refused.empty()) {
        tidewire::messageBox(QString::fromLocal8Bit(refused.c_str()), MB_OK | MB_ICONWARNING);
        return;
    }
    if (!SaveLogSettings(chosen))
        tidewire::messageBoxWithDetail(QStringLiteral("Unable to save the setting; it holds until the server ends."),
                                       QString::fromLocal8Bit(ServerIniPath().c_str()), MB_OK | MB_ICONWARNING);
}
