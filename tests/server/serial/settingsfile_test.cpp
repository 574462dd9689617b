// BKCCfg.dat: the 18-byte record, first start without a file, bad files and their messages,
// and rates above 16 bits surviving a save and a load.
#include "server/serial/serialcommconfig.h"
#include "server/serial/serialportfile.h"
#include "server/serial/settingsfilereport.h"
#include "tests/server/serial/serialtestkit.h"
#include "tests/support/support.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<unsigned char>;

const Bytes kDefaultRecord = {0x00, 0x80, 0x25, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00,
                              0x10, 0x00, 0x10, 0xD0, 0x07, 0x88, 0x13, 0x88, 0x13};

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

class SettingsFile : public ::testing::Test {
protected:
    tidewire::test::TempPrefix prefix;
    std::string path = prefix.file("BKCCfg.dat");
};

TEST_F(SettingsFile, FirstLoadWithoutAFileReportsItAndWritesTheDefaults)
{
    serialtest::BoxRecorder boxes;
    COXSerialCommConfig config;
    EXPECT_TRUE(LoadPortSettings(config, q(path)));
    EXPECT_EQ(kDefaultRecord, readFile(path));
    EXPECT_EQ(COXSerialCommConfig(), config);
    ASSERT_EQ(1u, boxes.count());
    EXPECT_EQ("COM1:\nConfiguration file not found.\nDefault Parameters Assumed.",
              boxes.boxes()[0].text);
    EXPECT_EQ(MB_OK | MB_ICONINFORMATION, boxes.boxes()[0].type);
}

TEST_F(SettingsFile, RecordLayoutIsLittleEndianFieldByField)
{
    COXSerialCommConfig config;
    config.m_nPortIndex = 3;
    config.m_nBaudRate = 19200;
    config.m_nDataBits = 7;
    config.m_nParity = 2;
    config.m_nStopBits = 1;
    config.m_nFlowControl = 2;
    config.m_nReceiveQueueSize = 0x1234;
    config.m_nTransmitQueueSize = 0x0800;
    config.m_nReservedTime = 0x0102;
    config.m_nWriteTimeout = 0x0304;
    config.m_nReadTimeout = 0x0506;
    serialtest::BoxRecorder boxes;
    ASSERT_TRUE(SavePortSettings(config, q(path)));
    const Bytes expected = {3, 0x00, 0x4B, 7, 2, 1, 2, 0, 0x34, 0x12, 0x00, 0x08,
                            0x02, 0x01, 0x04, 0x03, 0x06, 0x05};
    EXPECT_EQ(expected, readFile(path));
    COXSerialCommConfig loaded;
    EXPECT_TRUE(LoadPortSettings(loaded, q(path)));
    EXPECT_EQ(config, loaded);
    EXPECT_EQ(0u, boxes.count());
}

TEST_F(SettingsFile, ShortFileGivesEndOfFileThenLoadErrorAndLeavesTheDefaultRecord)
{
    writeFile(path, {0x02, 0x00, 0x4B, 0x07, 0x02});
    serialtest::BoxRecorder boxes;
    COXSerialCommConfig config;
    config.m_nPortIndex = 5;  // a failed load returns to the defaults, whatever was there
    EXPECT_FALSE(LoadPortSettings(config, q(path)));
    EXPECT_EQ(COXSerialCommConfig(), config);
    EXPECT_EQ(kDefaultRecord, readFile(path));
    const auto shown = boxes.boxes();
    ASSERT_EQ(2u, shown.size());
    EXPECT_TRUE(shown[0].text.contains(q(path))) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains("ended before")) << shown[0].text.toStdString();
    EXPECT_EQ("COM1:\nError loading the parameters file.\nDefault Parameters Assumed.", shown[1].text);
    EXPECT_EQ(MB_OK | MB_ICONINFORMATION, shown[1].type);
}

TEST_F(SettingsFile, LongFileLoadsItsFirst18BytesAndTheNextSaveShortensIt)
{
    Bytes record = kDefaultRecord;
    record[0] = 1;     // COM2
    record[3] = 7;     // 7 data bits
    record.insert(record.end(), {0xAA, 0xBB, 0xCC});
    writeFile(path, record);
    serialtest::BoxRecorder boxes;
    COXSerialCommConfig config;
    EXPECT_TRUE(LoadPortSettings(config, q(path)));
    EXPECT_EQ(0u, boxes.count());
    EXPECT_EQ(1, config.m_nPortIndex);
    EXPECT_EQ(7, config.m_nDataBits);
    EXPECT_EQ(21u, readFile(path).size());
    ASSERT_TRUE(SavePortSettings(config, q(path)));
    record.resize(18);
    EXPECT_EQ(record, readFile(path));
}

// A file that can't be read, and can't be written either: both failures are shown, nothing is lost.
TEST_F(SettingsFile, LockedFileIsReportedAndKeptAsItIs)
{
    Bytes record = kDefaultRecord;
    record[0] = 2;
    writeFile(path, record);
    const int holder = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(0, ::flock(holder, LOCK_EX));
    serialtest::BoxRecorder boxes;
    COXSerialCommConfig config;
    EXPECT_FALSE(LoadPortSettings(config, q(path)));
    ::close(holder);
    EXPECT_EQ(COXSerialCommConfig(), config);
    EXPECT_EQ(record, readFile(path));
    const auto shown = boxes.boxes();
    ASSERT_EQ(4u, shown.size());
    EXPECT_TRUE(shown[0].text.contains(q(path)) && shown[0].text.contains("locked"));
    EXPECT_EQ("COM1:\nError loading the parameters file.\nDefault Parameters Assumed.", shown[1].text);
    EXPECT_TRUE(shown[2].text.contains(q(path)) && shown[2].text.contains("locked"));
    EXPECT_EQ("COM1:\nError saving the parameters file.", shown[3].text);
}

TEST_F(SettingsFile, UnreadablePathNamesTheFileAndTheSystemError)
{
    std::filesystem::create_directory(path);  // readable by no one, root included
    serialtest::BoxRecorder boxes;
    COXSerialCommConfig config;
    EXPECT_FALSE(LoadPortSettings(config, q(path)));
    const auto shown = boxes.boxes();
    ASSERT_EQ(4u, shown.size());
    EXPECT_TRUE(shown[0].text.contains(q(path)) && shown[0].text.contains("Is a directory"))
        << shown[0].text.toStdString();
    EXPECT_EQ("COM1:\nError loading the parameters file.\nDefault Parameters Assumed.", shown[1].text);
    EXPECT_TRUE(shown[2].text.contains(q(path)));
    EXPECT_EQ("COM1:\nError saving the parameters file.", shown[3].text);
    EXPECT_EQ(MB_OK | MB_ICONINFORMATION, shown[3].type);
}

TEST_F(SettingsFile, SaveIntoAMissingFolderFailsWithItsMessages)
{
    serialtest::BoxRecorder boxes;
    COXSerialCommConfig config;
    config.m_nPortIndex = 1;
    EXPECT_FALSE(SavePortSettings(config, q(prefix.file("no/such/folder/BKCCfg.dat"))));
    const auto shown = boxes.boxes();
    ASSERT_EQ(2u, shown.size());
    EXPECT_TRUE(shown[0].text.contains("no/such/folder/BKCCfg.dat"));
    EXPECT_EQ("COM2:\nError saving the parameters file.", shown[1].text);
}

// The 16-bit field keeps the low 16 bits; the rates above it come back whole.
TEST_F(SettingsFile, EveryDialogRateSurvivesSaveAndLoad)
{
    const struct {
        DWORD rate;
        WORD stored;
    } cases[] = {
        {110, 110}, {300, 300}, {600, 600}, {1200, 1200}, {2400, 2400}, {4800, 4800},
        {9600, 9600}, {14400, 14400}, {19200, 19200}, {38400, 38400}, {57600, 57600},
        {115200, 49664}, {128000, 62464}, {256000, 59392}, {230400, 33792}, {460800, 2048},
        {921600, 4096},
    };
    serialtest::BoxRecorder boxes;
    for (const auto& c : cases) {
        COXSerialCommConfig config;
        config.m_nBaudRate = c.rate;
        config.m_nStopBits = 1;
        ASSERT_TRUE(SavePortSettings(config, q(path)));
        const Bytes bytes = readFile(path);
        ASSERT_EQ(18u, bytes.size());
        EXPECT_EQ(c.stored, bytes[1] | (bytes[2] << 8)) << c.rate;
        Bytes others = bytes;
        others[1] = kDefaultRecord[1];
        others[2] = kDefaultRecord[2];
        others[5] = 0;
        EXPECT_EQ(kDefaultRecord, others) << c.rate;
        COXSerialCommConfig loaded;
        loaded.m_nBaudRate = 0;
        EXPECT_TRUE(LoadPortSettings(loaded, q(path)));
        EXPECT_EQ(c.rate, loaded.m_nBaudRate);
        EXPECT_EQ(1, loaded.m_nStopBits);
    }
    EXPECT_EQ(0u, boxes.count());
}

TEST_F(SettingsFile, EmptyPathStandsForUnknownCfg)
{
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(prefix.path());
    serialtest::BoxRecorder boxes;
    COXSerialCommConfig config;
    EXPECT_TRUE(LoadPortSettings(config, QString()));
    std::filesystem::current_path(previous);
    EXPECT_EQ(kDefaultRecord, readFile(prefix.file("unknown.cfg")));
}

// The record itself is a value: a load or a save says how it went and shows nothing.
TEST_F(SettingsFile, LoadAndSaveSayHowTheyWentAndShowNothing)
{
    serialtest::BoxRecorder boxes;
    COXSerialCommConfig config;
    config.m_nPortIndex = 4;
    const SettingsLoadResult missing = config.Load(q(path));
    EXPECT_EQ(SettingsFileResult::missing, missing.read.outcome);
    EXPECT_TRUE(missing.loaded());
    ASSERT_TRUE(missing.writeBack.has_value());
    EXPECT_EQ(SettingsFileResult::done, missing.writeBack->outcome);
    EXPECT_EQ(4, config.m_nPortIndex);  // a missing file keeps what was there

    const SettingsLoadResult read = COXSerialCommConfig().Load(q(path));
    EXPECT_EQ(SettingsFileResult::done, read.read.outcome);
    EXPECT_FALSE(read.writeBack.has_value());

    writeFile(path, {1, 2, 3});
    const SettingsLoadResult shortFile = config.Load(q(path));
    EXPECT_EQ(SettingsFileResult::failed, shortFile.read.outcome);
    EXPECT_TRUE(shortFile.read.failure.contains("ended before")) << shortFile.read.failure.toStdString();
    EXPECT_FALSE(shortFile.loaded());
    EXPECT_EQ(COXSerialCommConfig(), config);

    const SettingsFileResult nowhere = config.Save(q(prefix.file("no/such/folder/BKCCfg.dat")));
    EXPECT_NE(SettingsFileResult::done, nowhere.outcome);
    EXPECT_TRUE(nowhere.failure.contains("no/such/folder")) << nowhere.failure.toStdString();
    EXPECT_EQ(0u, boxes.count());
}

// A FIFO (or any file that is not a regular one) in the settings file's place is refused at once
// with the normal messages, even when it has a writer and bytes to give.
TEST_F(SettingsFile, AFifoInItsPlaceIsRefusedWithoutWaiting)
{
    ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600));
    const int writer = ::open(path.c_str(), O_RDWR | O_NONBLOCK);  // a reader and writer both
    ASSERT_GE(writer, 0);
    Bytes record = kDefaultRecord;
    record[0] = 3;
    ASSERT_EQ(18, ::write(writer, record.data(), record.size()));
    serialtest::BoxRecorder boxes;
    COXSerialCommConfig config;
    EXPECT_FALSE(LoadPortSettings(config, q(path)));
    EXPECT_EQ(COXSerialCommConfig(), config);
    const auto shown = boxes.boxes();
    ASSERT_EQ(4u, shown.size());
    EXPECT_EQ(q(path) + " is not a regular file.", shown[0].text);
    EXPECT_EQ("COM1:\nError loading the parameters file.\nDefault Parameters Assumed.", shown[1].text);
    EXPECT_EQ(q(path) + " is not a regular file.", shown[2].text);
    EXPECT_EQ("COM1:\nError saving the parameters file.", shown[3].text);
    ::close(writer);

    // Without a reader on the other side, a save can't even open it, and says the same.
    serialtest::BoxRecorder saving;
    EXPECT_FALSE(SavePortSettings(config, q(path)));
    ASSERT_EQ(2u, saving.count());
    EXPECT_EQ(q(path) + " is not a regular file.", saving.boxes()[0].text);
    struct stat st {};
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));  // left as it was
}

TEST(PortName, IsComWithIndexPlusOne)
{
    COXSerialCommConfig config;
    EXPECT_EQ("COM1", config.PortName());
    config.m_nPortIndex = 8;
    EXPECT_EQ("COM9", config.PortName());
    config.m_nPortIndex = 11;
    EXPECT_EQ("COM12", config.PortName());
}

TEST(PortName, DeviceIsThePrefixLinkOrTheTtySDevice)
{
    tidewire::test::TempPrefix prefix;
    tidewire::test::Pty pty;
    pty.linkAs("COM2");
    COXSerialCommConfig config;
    EXPECT_EQ("/dev/ttyS0", CSerialPortFile::DevicePath(config));
    config.m_nPortIndex = 1;
    EXPECT_EQ(prefix.file("ports/COM2"), CSerialPortFile::DevicePath(config));
}

}  // namespace
