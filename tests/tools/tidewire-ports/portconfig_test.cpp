// tidewire-ports config: every rate and format the server's settings dialog offers, written by the
// real tool and loaded by the server's own settings code byte for byte; refused lines leave the
// file as it was; the file shown in words, and where the tool finds it.
#include "server/serial/serialcommconfig.h"
#include "server/serial/serialcommdialog.h"
#include "tests/platform/registry/program.h"
#include "tests/support/support.h"

#include <QComboBox>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tidewire::test {
namespace {

ProgramResult ports(const std::vector<std::string>& args)
{
    return runProgram(builtProgram("tidewire-ports"), args);
}

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

QStringList entries(CSerialCommSetupDlg& dialog, int id)
{
    QStringList all;
    for (int i = 0; i < dialog.list(id)->count(); ++i)
        all << dialog.list(id)->itemText(i);
    return all;
}

// One line as the dialog offers it: its entries, and the tool's words for them.
struct DialogLine {
    QString rate, dataBits, parity, stopBits, flow;

    std::vector<std::string> toolArgs(const std::string& file) const
    {
        const std::string flowWord = flow == "Hardware" ? "rtscts" : flow == "Xon / Xoff" ? "xonxoff" : "none";
        // "No Parity", "Odd", "Even", "Mark", "Space": the initial is the format's letter.
        const std::string format = (dataBits + parity.at(0) + stopBits).toStdString();
        return {"config", "COM3", rate.toStdString(), format, flowWord, "--file", file};
    }
};

// What the dialog makes of the line (on COM3, from the defaults): the configuration the server
// would have saved.
COXSerialCommConfig chosenInDialog(const DialogLine& line)
{
    CSerialCommSetupDlg dialog(COXSerialCommConfig(), nullptr);
    const std::pair<int, QString> choices[] = {
        {IDC_OX_PORT, "Com 3"}, {IDC_OX_BAUDRATE, line.rate}, {IDC_OX_DATABITS, line.dataBits},
        {IDC_OX_PARITY, line.parity}, {IDC_OX_STOPBITS, line.stopBits}, {IDC_OX_FLOWCONTROL, line.flow}};
    for (const auto& [id, entry] : choices)
        dialog.list(id)->setCurrentIndex(dialog.list(id)->findText(entry, Qt::MatchExactly));
    dialog.accept();
    return dialog.config();
}

// Every rate at 8N1, every format at 9600, every flow: what the dialog offers, minus 4 data bits
// (no Linux driver takes them; refused below).
std::vector<DialogLine> offeredLines()
{
    CSerialCommSetupDlg dialog(COXSerialCommConfig(), nullptr);
    std::vector<DialogLine> lines;
    for (const QString& rate : entries(dialog, IDC_OX_BAUDRATE))
        lines.push_back({rate, "8", "No Parity", "1", "None"});
    for (const QString& bits : entries(dialog, IDC_OX_DATABITS))
        for (const QString& parity : entries(dialog, IDC_OX_PARITY))
            for (const QString& stop : entries(dialog, IDC_OX_STOPBITS))
                if (bits != "4")
                    lines.push_back({"9600", bits, parity, stop, "None"});
    for (const QString& flow : entries(dialog, IDC_OX_FLOWCONTROL))
        lines.push_back({"115200", "8", "No Parity", "1", flow});
    return lines;
}

TEST(PortConfig, EveryOfferedLineLoadsInTheServerByteForByte)
{
    TempPrefix prefix;
    const std::string file = prefix.file("BKCCfg.dat");
    const std::string resaved = prefix.file("resaved.dat");
    const std::vector<DialogLine> lines = offeredLines();
    ASSERT_EQ(lines.size(), 17u + 4 * 5 * 2 + 3);
    for (const DialogLine& line : lines) {
        const std::vector<std::string> args = line.toolArgs(file);
        SCOPED_TRACE(args[2] + " " + args[3] + " " + args[4]);
        std::filesystem::remove(file);
        const ProgramResult written = ports(args);
        ASSERT_EQ(written.exitCode, 0) << written.err;
        ASSERT_EQ(std::filesystem::file_size(file), 18u);

        COXSerialCommConfig loaded;
        const SettingsLoadResult result = loaded.Load(QString::fromStdString(file));
        ASSERT_EQ(result.read.outcome, SettingsFileResult::done) << result.read.failure.toStdString();
        EXPECT_FALSE(result.writeBack);
        EXPECT_EQ(loaded, chosenInDialog(line));
        ASSERT_EQ(loaded.Save(QString::fromStdString(resaved)).outcome, SettingsFileResult::done);
        EXPECT_EQ(contents(resaved), contents(file));
    }
}

TEST(PortConfig, RefusedLinesLeaveTheFileAsItWas)
{
    TempPrefix prefix;
    const std::string file = prefix.file("BKCCfg.dat");
    ASSERT_EQ(ports({"config", "COM1", "19200", "7E1", "--file", file}).exitCode, 0);
    const std::string before = contents(file);
    struct Case {
        std::vector<std::string> line;
        std::string message;
    };
    const Case cases[] = {
        {{"0", "8N1"}, "baud rate 0 is not one the server takes: 1 to 65535, or 115200"},
        {{"76800", "8N1"}, "baud rate 76800 is not one"},
        {{"49664", "8N1"}, "baud rate 49664 is not one"},  // 115200's low 16 bits: it would read back as 115200
        {{"fast", "8N1"}, "baud rate fast is not one"},
        {{"9600", "4N1"}, "format 4N1: 4 data bits are not taken by Linux serial drivers (5 to 8 are)"},
        {{"9600", "9N1"}, "format 9N1 is not one the server takes: data bits 5 to 8"},
        {{"9600", "8X1"}, "format 8X1 is not one"},
        {{"9600", "8N3"}, "format 8N3 is not one"},
        {{"9600", "8N"}, "format 8N is not one"},
        {{"9600", "8N1", "dtrdsr"}, "flow control dtrdsr is not one the server takes: none, rtscts or xonxoff"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args {"config", "COM1"};
        args.insert(args.end(), c.line.begin(), c.line.end());
        args.insert(args.end(), {"--file", file});
        const ProgramResult refused = ports(args);
        EXPECT_EQ(refused.exitCode, 1) << c.message;
        EXPECT_NE(refused.err.find("tidewire-ports: " + c.message), std::string::npos) << refused.err;
        EXPECT_EQ(contents(file), before) << c.message;
    }
    EXPECT_EQ(ports({"config", "COM1", "9600", "--file", file}).exitCode, 2) << "RATE without FORMAT";
    EXPECT_EQ(ports({"config", "COM1", "--file"}).exitCode, 2);
    EXPECT_EQ(ports({"config", "LPT1"}).exitCode, 2);
}

TEST(PortConfig, ShowsTheFileInWordsAndKeepsWhatTheLineDoesNotSet)
{
    TempPrefix prefix;
    const std::string file = prefix.file("BKCCfg.dat");
    COXSerialCommConfig stored;
    stored.m_nPortIndex = 1;
    stored.m_nWriteTimeout = 1234;
    stored.m_nReceiveQueueSize = 512;
    ASSERT_EQ(stored.Save(QString::fromStdString(file)).outcome, SettingsFileResult::done);

    const ProgramResult written = ports({"config", "COM2", "921600", "7O2", "xonxoff", "--file", file});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    EXPECT_EQ(written.out, file + ": COM2 921600 7O2, XON/XOFF flow control\n");
    COXSerialCommConfig loaded;
    loaded.Load(QString::fromStdString(file));
    EXPECT_EQ(loaded.m_nWriteTimeout, 1234u);
    EXPECT_EQ(loaded.m_nReceiveQueueSize, 512u);

    const ProgramResult shown = ports({"config", "COM2", "--file", file});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out, "File:              " + file + "\n"
                         "Port:              COM2\n"
                         "Baud rate:         921600\n"
                         "Data bits:         7\n"
                         "Parity:            odd\n"
                         "Stop bits:         2\n"
                         "Flow control:      xonxoff\n"
                         "Receive queue:     512 bytes\n"
                         "Transmit queue:    4096 bytes\n"
                         "Write time-out:    1234 ms\n"
                         "Read time-out:     5000 ms\n");

    const ProgramResult otherPort = ports({"config", "COM1", "--file", file});
    EXPECT_EQ(otherPort.exitCode, 1);
    EXPECT_NE(otherPort.err.find(file + " holds the settings of COM2, not COM1"), std::string::npos) << otherPort.err;
}

TEST(PortConfig, MissingAndShortFiles)
{
    TempPrefix prefix;
    const std::string file = prefix.file("BKCCfg.dat");
    const ProgramResult none = ports({"config", "COM1", "--file", file});
    ASSERT_EQ(none.exitCode, 0) << none.err;
    EXPECT_NE(none.out.find("(none yet: the server's defaults)\nPort:              COM1\nBaud rate:         9600\n"),
              std::string::npos) << none.out;
    EXPECT_FALSE(std::filesystem::exists(file)) << "showing writes nothing";

    std::ofstream(file, std::ios::binary) << "\x01\x02\x03";
    const ProgramResult shortShown = ports({"config", "COM1", "--file", file});
    EXPECT_EQ(shortShown.exitCode, 1);
    EXPECT_EQ(shortShown.err, "tidewire-ports: " + file + ": holds 3 bytes, not a whole 18-byte settings record\n");

    const ProgramResult mended = ports({"config", "COM1", "38400", "8N1", "--file", file});
    ASSERT_EQ(mended.exitCode, 0) << mended.err;
    EXPECT_NE(mended.err.find("writing a whole one with the default queue sizes and time-outs"), std::string::npos);
    COXSerialCommConfig loaded;
    EXPECT_EQ(loaded.Load(QString::fromStdString(file)).read.outcome, SettingsFileResult::done);
    EXPECT_EQ(loaded.m_nBaudRate, 38400u);

    const ProgramResult folder = ports({"config", "COM1", "9600", "8N1", "--file", prefix.path()});
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_EQ(folder.err, "tidewire-ports: " + prefix.path() + ": cannot open: Is a directory\n");
}

// Without --file the tool writes the file the server beside it reads (its module folder).
TEST(PortConfig, WritesTheFileOfTheServerBesideIt)
{
    TempPrefix prefix;
    const std::string folder = prefix.file("bin");
    std::filesystem::create_directories(folder);
    ASSERT_EQ(::setenv("TIDEWIRE_TEST_MODULE_FOLDER", folder.c_str(), 1), 0);
    const ProgramResult written = ports({"config", "COM1", "57600", "8E1"});
    ::unsetenv("TIDEWIRE_TEST_MODULE_FOLDER");
    ASSERT_EQ(written.exitCode, 0) << written.err;
    COXSerialCommConfig loaded;
    EXPECT_EQ(loaded.Load(QString::fromStdString(folder + "/BKCCfg.dat")).read.outcome, SettingsFileResult::done);
    EXPECT_EQ(loaded.m_nBaudRate, 57600u);
    EXPECT_EQ(loaded.m_nParity, 2);
}

}  // namespace
}  // namespace tidewire::test
