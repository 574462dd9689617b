// The typing dialog: three choices, the list, and the check of the list on OK.
#include "server/typing/typingdlg.h"

#include "platform/framework/messagebox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

CTypingDlg::CTypingDlg(const TypingPolicy& policy, QWidget* parent) : QDialog(parent), m_policy(policy)
{
    setWindowTitle(QStringLiteral("Typing"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Whose keys reach the device (the server's own always do):"), this));
    const char* texts[] = {"&Every client", "&Listed addresses only", "&No client: watchers only"};
    for (int mode = 0; mode < 3; ++mode) {
        m_modes[mode] = new QRadioButton(QString::fromLatin1(texts[mode]), this);
        layout->addWidget(m_modes[mode]);
    }
    modeButton(policy.mode)->setChecked(true);
    auto* label = new QLabel(QStringLiteral("&Allowed addresses and ranges (10.0.0.7, 192.168.1.0/24, fd00::/8):"), this);
    m_allowed = new QLineEdit(QString::fromStdString(joinAddressList(policy.allowed)), this);
    label->setBuddy(m_allowed);
    layout->addWidget(label);
    layout->addWidget(m_allowed);
    layout->addWidget(new QLabel(QStringLiteral("Watchers' keys are discarded, but for 0x17 (redraw)."), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTypingDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CTypingDlg::accept()
{
    ParsedAddressList list = parseAddressList(m_allowed->text().toStdString());
    if (!list.refused.empty()) {
        tidewire::messageBox(QStringLiteral("Not an address or range: %1").arg(QString::fromStdString(list.refused.front())),
                             MB_OK | MB_ICONWARNING);
        m_allowed->setFocus();
        return;
    }
    for (int mode = 0; mode < 3; ++mode)
        if (m_modes[mode]->isChecked())
            m_policy.mode = static_cast<TypingMode>(mode);
    m_policy.allowed = std::move(list.ranges);
    QDialog::accept();
}
