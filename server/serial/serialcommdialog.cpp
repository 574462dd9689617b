// The "Serial Comm Setup" dialog: its lists, the value <-> entry rules and the trial open at OK.
#include "server/serial/serialcommdialog.h"

#include "platform/framework/messagebox.h"
#include "platform/serial/ttydevice.h"
#include "server/serial/serialstrings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

namespace {

// The rate table, in the order of the list (by rate): the baud text of string `id` stands for
// `rate`.
struct RateEntry {
    UINT id;
    DWORD rate;
};
constexpr std::array<RateEntry, 17> rateTable {{
    {23229, 110}, {23237, 300}, {23238, 600}, {23239, 1200}, {23240, 2400},
    {23241, 4800}, {23242, 9600}, {23243, 14400}, {23244, 19200}, {23245, 38400},
    {23246, 57600}, {23249, 115200}, {23247, 128000}, {23250, 230400},
    {23248, 256000}, {23251, 460800}, {23252, 921600},
}};

DWORD rateOf(const QString& text)
{
    for (const RateEntry& entry : rateTable)
        if (text == serialString(entry.id))
            return entry.rate;
    return 9600;
}

QString parityText(BYTE parity)
{
    switch (parity) {
    case 0: return QStringLiteral("No Parity");
    case 1: return QStringLiteral("Odd");
    case 2: return QStringLiteral("Even");
    case 3: return QStringLiteral("Mark");
    case 4: return QStringLiteral("Space");
    default: return QString();
    }
}

BYTE parityOf(const QString& text)
{
    static const char* const names[] = {"No Parity", "Odd", "Even", "Mark", "Space"};
    for (BYTE code = 0; code < 5; ++code)
        if (text == QLatin1String(names[code]))
            return code;
    return 2;
}

QString flowText(DWORD flow)
{
    return flow == 1 ? QStringLiteral("Hardware")
         : flow == 2 ? QStringLiteral("Xon / Xoff")
                     : QStringLiteral("None");
}

DWORD flowOf(const QString& text)
{
    return text == QLatin1String("Hardware") ? 1 : text == QLatin1String("Xon / Xoff") ? 2 : 0;
}

// Selects the entry reading `text`; none when no entry does.
void select(QComboBox* list, const QString& text)
{
    list->setCurrentIndex(text.isEmpty() ? -1 : list->findText(text, Qt::MatchExactly));
}

}  // namespace

CSerialCommSetupDlg::CSerialCommSetupDlg(const COXSerialCommConfig& config,
                                         PortCheck portAvailable, QWidget* owner)
    : QDialog(owner), m_config(config), m_portAvailable(std::move(portAvailable))
{
    setObjectName(QString::number(IDD_OX_SERIALCOMMSETUP));
    setWindowTitle(QStringLiteral("Serial Comm Setup"));
    setFont(QFont(QStringLiteral("Helv"), 8));
    auto* form = new QFormLayout;
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);

    QStringList ports;
    for (int n = 1; n <= 9; ++n)
        ports << QStringLiteral("Com %1").arg(n);
    QStringList rates;
    for (const RateEntry& entry : rateTable)
        rates << serialString(entry.id);
    const QStringList entries[] = {
        ports,
        rates,
        {"4", "5", "6", "7", "8"},
        {"Even", "Odd", "No Parity", "Mark", "Space"},
        {"1", "2"},
        {"None", "Hardware", "Xon / Xoff"},
    };
    const char* const labels[] = {"&Port:", "&Baud Rate:", "&Data Bits:",
                                  "P&arity:", "&Stop Bits:", "&Flow Ctrl:"};
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(QString::fromLatin1(labels[i]), this);
        QComboBox* box = addList(IDC_OX_PORT + i, label->text(), entries[i]);
        label->setBuddy(box);
        form->addRow(label, box);
    }

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QString::number(IDOK));
    cancel->setObjectName(QString::number(IDCANCEL));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSerialCommSetupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSerialCommSetupDlg::reject);
    column->addWidget(buttons);

    showValues();
}

QComboBox* CSerialCommSetupDlg::addList(int id, const QString& label, const QStringList& entries)
{
    auto* box = new QComboBox(this);
    box->setObjectName(QString::number(id));
    box->setAccessibleName(label);
    box->setEditable(false);
    box->addItems(entries);
    return box;
}

QComboBox* CSerialCommSetupDlg::list(int id) const
{
    if (id < IDC_OX_PORT || id > IDC_OX_FLOWCONTROL)
        return nullptr;
    return findChild<QComboBox*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CSerialCommSetupDlg::showValues()
{
    select(list(IDC_OX_PORT), QStringLiteral("Com %1").arg(m_config.m_nPortIndex + 1));
    select(list(IDC_OX_BAUDRATE), QString::number(m_config.m_nBaudRate));
    select(list(IDC_OX_DATABITS), m_config.m_nDataBits <= 9 ? QString::number(m_config.m_nDataBits)
                                                            : QString());
    select(list(IDC_OX_PARITY), parityText(m_config.m_nParity));
    select(list(IDC_OX_STOPBITS), m_config.m_nStopBits == 0 ? QStringLiteral("1")
                                                            : QStringLiteral("2"));
    select(list(IDC_OX_FLOWCONTROL), flowText(m_config.m_nFlowControl));
}

// A list left without a selection keeps its field's value.
COXSerialCommConfig CSerialCommSetupDlg::chosenValues() const
{
    COXSerialCommConfig chosen = m_config;
    const auto selected = [this](int id, QString& text) {
        QComboBox* box = list(id);
        if (box->currentIndex() < 0)
            return false;
        text = box->currentText();
        return true;
    };
    QString text;
    if (selected(IDC_OX_PORT, text))
        chosen.m_nPortIndex = static_cast<BYTE>(text.mid(4).toInt() - 1);
    if (selected(IDC_OX_BAUDRATE, text))
        chosen.m_nBaudRate = rateOf(text);
    if (selected(IDC_OX_DATABITS, text))
        chosen.m_nDataBits = static_cast<BYTE>(text.at(0).digitValue());
    if (selected(IDC_OX_PARITY, text))
        chosen.m_nParity = parityOf(text);
    if (selected(IDC_OX_STOPBITS, text))
        chosen.m_nStopBits = text == QLatin1String("1") ? 0 : 2;
    if (selected(IDC_OX_FLOWCONTROL, text))
        chosen.m_nFlowControl = flowOf(text);
    return chosen;
}

void CSerialCommSetupDlg::accept()
{
    const COXSerialCommConfig chosen = chosenValues();
    if (m_portAvailable && !m_portAvailable(chosen)) {
        tidewire::messageBox(serialString(IDS_OX_PORTNOTAVAILABLE), MB_OK | MB_ICONERROR);
        list(IDC_OX_PORT)->setFocus();
        return;
    }
    m_config = chosen;
    QDialog::accept();
}

int ConfigureDialog(COXSerialCommConfig& config, const QString& caption,
                    CSerialCommSetupDlg::PortCheck portAvailable, QWidget* owner)
{
    CSerialCommSetupDlg dialog(config, std::move(portAvailable),
                               owner ? owner : QApplication::activeWindow());
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    config = dialog.config();
    return IDOK;
}

QString DescribeSettings(const COXSerialCommConfig& config, unsigned fields)
{
    QStringList parts;
    if (fields & tidewire::lineBaudRate)
        parts << QStringLiteral("Baud Rate %1").arg(config.m_nBaudRate);
    if (fields & tidewire::lineDataBits)
        parts << QStringLiteral("Data Bits %1").arg(config.m_nDataBits);
    if (fields & tidewire::lineParity) {
        const QString name = parityText(config.m_nParity);
        parts << QStringLiteral("Parity ") + (name.isEmpty() ? QString::number(config.m_nParity) : name);
    }
    if (fields & tidewire::lineStopBits)
        parts << QStringLiteral("Stop Bits ") + (config.m_nStopBits == 0 ? QStringLiteral("1")
                                                 : config.m_nStopBits == 1 ? QStringLiteral("1.5")
                                                                           : QStringLiteral("2"));
    if (fields & tidewire::lineFlowControl)
        parts << QStringLiteral("Flow Ctrl ") + flowText(config.m_nFlowControl);
    return parts.join(QStringLiteral(", "));
}
