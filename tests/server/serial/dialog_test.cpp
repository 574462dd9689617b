// The "Serial Comm Setup" dialog on real offscreen widgets: its lists, values shown as entries and
// entries turned back into values, the trial open at OK, and Cancel changing nothing.
#include "server/serial/serialcommdialog.h"
#include "server/serial/serialportfile.h"
#include "tests/server/serial/serialtestkit.h"
#include "tests/support/support.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QStringList entriesOf(QComboBox* box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

QString shown(CSerialCommSetupDlg& dialog, int id)
{
    QComboBox* box = dialog.list(id);
    return box->currentIndex() < 0 ? QStringLiteral("<none>") : box->currentText();
}

void choose(CSerialCommSetupDlg& dialog, int id, const QString& entry)
{
    QComboBox* box = dialog.list(id);
    const int index = box->findText(entry, Qt::MatchExactly);
    ASSERT_GE(index, 0) << entry.toStdString();
    box->setCurrentIndex(index);
}

CSerialCommSetupDlg::PortCheck anyPort()
{
    return [](const COXSerialCommConfig&) { return true; };
}

TEST(SetupDialog, ListsLabelsAndButtons)
{
    CSerialCommSetupDlg dialog(COXSerialCommConfig(), anyPort());
    EXPECT_EQ("Serial Comm Setup", dialog.windowTitle());
    EXPECT_EQ(QStringList({"Com 1", "Com 2", "Com 3", "Com 4", "Com 5", "Com 6", "Com 7", "Com 8",
                           "Com 9"}),
              entriesOf(dialog.list(IDC_OX_PORT)));
    EXPECT_EQ(QStringList({"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200",
                           "38400", "57600", "115200", "128000", "230400", "256000", "460800",
                           "921600"}),
              entriesOf(dialog.list(IDC_OX_BAUDRATE)));
    EXPECT_EQ(QStringList({"4", "5", "6", "7", "8"}), entriesOf(dialog.list(IDC_OX_DATABITS)));
    EXPECT_EQ(QStringList({"Even", "Odd", "No Parity", "Mark", "Space"}),
              entriesOf(dialog.list(IDC_OX_PARITY)));
    EXPECT_EQ(QStringList({"1", "2"}), entriesOf(dialog.list(IDC_OX_STOPBITS)));
    EXPECT_EQ(QStringList({"None", "Hardware", "Xon / Xoff"}),
              entriesOf(dialog.list(IDC_OX_FLOWCONTROL)));
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_EQ(QStringList({"&Port:", "&Baud Rate:", "&Data Bits:", "P&arity:", "&Stop Bits:",
                           "&Flow Ctrl:"}),
              labels);
    for (int id = IDC_OX_PORT; id <= IDC_OX_FLOWCONTROL; ++id)
        EXPECT_FALSE(dialog.list(id)->isEditable());
    auto* ok = dialog.findChild<QPushButton*>(QString::number(IDOK));
    auto* cancel = dialog.findChild<QPushButton*>(QString::number(IDCANCEL));
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ("&Ok", ok->text());
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ("&Cancel", cancel->text());
}

TEST(SetupDialog, ValuesAreShownAsEntries)
{
    const struct {
        BYTE port;
        DWORD baud;
        BYTE dataBits, parity, stopBits;
        DWORD flow;
        const char* expected[6];
    } cases[] = {
        {0, 9600, 8, 0, 0, 0, {"Com 1", "9600", "8", "No Parity", "1", "None"}},
        {8, 57600, 7, 1, 1, 1, {"Com 9", "57600", "7", "Odd", "2", "Hardware"}},
        {2, 256000, 5, 2, 2, 2, {"Com 3", "256000", "5", "Even", "2", "Xon / Xoff"}},
        {3, 128000, 4, 3, 0, 7, {"Com 4", "128000", "4", "Mark", "1", "None"}},
        {9, 56000, 9, 4, 0, 0, {"<none>", "<none>", "<none>", "Space", "1", "None"}},
        {1, 115200, 8, 5, 0, 0, {"Com 2", "115200", "8", "<none>", "1", "None"}},
        {1, 921600, 8, 0, 0, 0, {"Com 2", "921600", "8", "No Parity", "1", "None"}},
        {1, 76800, 8, 0, 0, 0, {"Com 2", "<none>", "8", "No Parity", "1", "None"}},
    };
    for (const auto& c : cases) {
        COXSerialCommConfig config;
        config.m_nPortIndex = c.port;
        config.m_nBaudRate = c.baud;
        config.m_nDataBits = c.dataBits;
        config.m_nParity = c.parity;
        config.m_nStopBits = c.stopBits;
        config.m_nFlowControl = c.flow;
        CSerialCommSetupDlg dialog(config, anyPort());
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(c.expected[i], shown(dialog, IDC_OX_PORT + i)) << c.port << "/" << i;
    }
}

TEST(SetupDialog, EntriesBecomeValuesAtOk)
{
    const struct {
        const char* entries[6];
        BYTE port;
        DWORD baud;
        BYTE dataBits, parity, stopBits;
        DWORD flow;
    } cases[] = {
        {{"Com 1", "110", "4", "Even", "1", "None"}, 0, 110, 4, 2, 0, 0},
        {{"Com 9", "57600", "8", "No Parity", "2", "Hardware"}, 8, 57600, 8, 0, 2, 1},
        {{"Com 5", "128000", "7", "Odd", "1", "Xon / Xoff"}, 4, 128000, 7, 1, 0, 2},
        {{"Com 2", "256000", "6", "Mark", "2", "None"}, 1, 256000, 6, 3, 2, 0},
        {{"Com 3", "14400", "5", "Space", "1", "None"}, 2, 14400, 5, 4, 0, 0},
        {{"Com 1", "115200", "8", "No Parity", "1", "None"}, 0, 115200, 8, 0, 0, 0},
        {{"Com 1", "230400", "8", "No Parity", "1", "None"}, 0, 230400, 8, 0, 0, 0},
        {{"Com 1", "460800", "8", "No Parity", "1", "None"}, 0, 460800, 8, 0, 0, 0},
        {{"Com 1", "921600", "8", "No Parity", "1", "None"}, 0, 921600, 8, 0, 0, 0},
    };
    for (const auto& c : cases) {
        COXSerialCommConfig start;
        start.m_nStopBits = 1;
        start.m_nReadTimeout = 1234;
        CSerialCommSetupDlg dialog(start, anyPort());
        for (int i = 0; i < 6; ++i)
            choose(dialog, IDC_OX_PORT + i, c.entries[i]);
        dialog.accept();
        EXPECT_EQ(QDialog::Accepted, dialog.result());
        const COXSerialCommConfig& got = dialog.config();
        EXPECT_EQ(c.port, got.m_nPortIndex);
        EXPECT_EQ(c.baud, got.m_nBaudRate);
        EXPECT_EQ(c.dataBits, got.m_nDataBits);
        EXPECT_EQ(c.parity, got.m_nParity);
        EXPECT_EQ(c.stopBits, got.m_nStopBits);
        EXPECT_EQ(c.flow, got.m_nFlowControl);
        EXPECT_EQ(1234u, got.m_nReadTimeout);  // fields without a list are kept
    }
}

TEST(SetupDialog, StopBitsOneAndAHalfShowsTwoAndBecomesTwo)
{
    COXSerialCommConfig config;
    config.m_nStopBits = 1;
    CSerialCommSetupDlg dialog(config, anyPort());
    EXPECT_EQ("2", shown(dialog, IDC_OX_STOPBITS));
    dialog.accept();
    EXPECT_EQ(2, dialog.config().m_nStopBits);
}

TEST(SetupDialog, ListWithoutSelectionKeepsTheValue)
{
    COXSerialCommConfig config;
    config.m_nPortIndex = 11;     // COM12, only from the file
    config.m_nBaudRate = 76800;  // not in the list
    config.m_nParity = 9;
    CSerialCommSetupDlg dialog(config, anyPort());
    dialog.accept();
    EXPECT_EQ(11, dialog.config().m_nPortIndex);
    EXPECT_EQ(76800u, dialog.config().m_nBaudRate);
    EXPECT_EQ(9, dialog.config().m_nParity);
}

TEST(SetupDialog, PortThatCantBeOpenedKeepsTheDialogOpen)
{
    serialtest::BoxRecorder boxes;
    COXSerialCommConfig tried;
    CSerialCommSetupDlg dialog(COXSerialCommConfig(), [&](const COXSerialCommConfig& chosen) {
        tried = chosen;
        return false;
    });
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    choose(dialog, IDC_OX_PORT, "Com 4");
    dialog.findChild<QPushButton*>(QString::number(IDCANCEL))->setFocus();
    dialog.findChild<QPushButton*>(QString::number(IDOK))->click();
    EXPECT_EQ(3, tried.m_nPortIndex);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(0, dialog.result());
    EXPECT_EQ(0, dialog.config().m_nPortIndex);  // nothing taken over
    EXPECT_EQ(dialog.list(IDC_OX_PORT), QApplication::focusWidget());
    ASSERT_EQ(1u, boxes.count());
    EXPECT_EQ("The selected COM port is either not supported\nor is being used by another "
              "application.\nPlease select another port.",
              boxes.boxes()[0].text);
    EXPECT_EQ(MB_OK | MB_ICONERROR, boxes.boxes()[0].type);
}

// ConfigureDialog runs the dialog modally; `act` plays the user once it is up.
int runConfigureDialog(COXSerialCommConfig& config, const std::function<void(CSerialCommSetupDlg&)>& act,
                       const QString& caption = QString(), const CSerialPortFile* held = nullptr,
                       QString* title = nullptr)
{
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CSerialCommSetupDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, dialog);
        if (title)
            *title = dialog->windowTitle();
        act(*dialog);
        if (dialog->isVisible())
            dialog->reject();  // a refused OK leaves it open: end the test's dialog
    });
    return ConfigureDialog(config, caption, [held](const COXSerialCommConfig& chosen) {
        return held ? held->IsPortAvailable(chosen) : CSerialPortFile().IsPortAvailable(chosen);
    });
}

class ConfigureDialog : public ::testing::Test {
protected:
    ConfigureDialog()
    {
        com1.linkAs("COM1");
        com2.linkAs("COM2");
    }
    tidewire::test::TempPrefix prefix;
    tidewire::test::Pty com1;
    tidewire::test::Pty com2;
};

TEST_F(ConfigureDialog, CancelChangesNothingAfterChangedSelections)
{
    COXSerialCommConfig config;
    config.m_nStopBits = 1;
    const COXSerialCommConfig before = config;
    QString title;
    const int answer = runConfigureDialog(config, [](CSerialCommSetupDlg& d) {
        choose(d, IDC_OX_PORT, "Com 2");
        choose(d, IDC_OX_BAUDRATE, "110");
        choose(d, IDC_OX_PARITY, "Mark");
        d.findChild<QPushButton*>(QString::number(IDCANCEL))->click();
    }, QString(), nullptr, &title);
    EXPECT_EQ(IDCANCEL, answer);
    EXPECT_EQ(before, config);
    EXPECT_EQ("Serial Comm Setup", title);
}

TEST_F(ConfigureDialog, OkOnAFreePortTakesTheSettingsOver)
{
    COXSerialCommConfig config;
    QString title;
    const int answer = runConfigureDialog(config, [](CSerialCommSetupDlg& d) {
        choose(d, IDC_OX_PORT, "Com 2");
        choose(d, IDC_OX_BAUDRATE, "38400");
        d.findChild<QPushButton*>(QString::number(IDOK))->click();
    }, "Port settings", nullptr, &title);
    EXPECT_EQ(IDOK, answer);
    EXPECT_EQ(1, config.m_nPortIndex);
    EXPECT_EQ(38400u, config.m_nBaudRate);
    EXPECT_EQ("Port settings", title);
}

TEST_F(ConfigureDialog, PortHeldByTheCallerIsAcceptedAndOnlyIt)
{
    COXSerialCommConfig config;
    CSerialPortFile held;
    ASSERT_TRUE(held.Open(config));
    serialtest::BoxRecorder boxes;
    const auto pressOk = [](CSerialCommSetupDlg& d) {
        d.findChild<QPushButton*>(QString::number(IDOK))->click();
    };
    EXPECT_EQ(IDCANCEL, runConfigureDialog(config, pressOk));  // held, and not by the asker
    EXPECT_EQ(1u, boxes.count());
    EXPECT_EQ(IDOK, runConfigureDialog(config, pressOk, QString(), &held));
    EXPECT_EQ(1u, boxes.count());

    CSerialPortFile other;  // COM2 held by someone else: refused even when COM1 is ours
    config.m_nPortIndex = 1;
    ASSERT_TRUE(other.Open(config));
    config.m_nPortIndex = 0;
    EXPECT_EQ(IDCANCEL, runConfigureDialog(config, [&](CSerialCommSetupDlg& d) {
        choose(d, IDC_OX_PORT, "Com 2");
        pressOk(d);
    }, QString(), &held));
    EXPECT_EQ(2u, boxes.count());
    EXPECT_EQ(0, config.m_nPortIndex);
}

TEST(SetupDialog, SettingsAreDescribedAsTheDialogNamesThem)
{
    using namespace tidewire;
    COXSerialCommConfig config;
    config.m_nDataBits = 4;
    config.m_nParity = 2;
    config.m_nStopBits = 1;
    config.m_nFlowControl = 1;
    config.m_nBaudRate = 256000;
    EXPECT_EQ("Data Bits 4", DescribeSettings(config, lineDataBits));
    EXPECT_EQ("Baud Rate 256000, Data Bits 4, Parity Even, Stop Bits 1.5, Flow Ctrl Hardware",
              DescribeSettings(config, allLineFields));
    EXPECT_EQ("", DescribeSettings(config, 0));
}

}  // namespace
