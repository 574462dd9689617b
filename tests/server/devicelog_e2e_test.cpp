// The device log with the real program: every device byte (0x00 too) with events for the
// server, the port and each client; a folder that vanishes keeps the relay whole, is told once
// and the loss is logged when the folder is back; the dialog refuses a file for a folder.
#include "tests/server/serverfixture.h"

#include "components/devicelog/logrecord.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace tidewire::test {
namespace {

namespace fs = std::filesystem;
using devicelog::Kind;
using devicelog::Record;

constexpr unsigned kLogDeviceOutput = 32790;

std::string everyByteValue()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

class DeviceLog : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        folder = prefix.file("log");
        fs::create_directory(folder);
    }
    void startLogging(const std::string& dialogs = "")
    {
        std::ofstream(prefix.file("server.ini")) << "[Log]\nFolder=" << folder << "\nTypedBytes=1\n";
        start(dialogs);
    }
    // Every record of the folder's files, oldest first; `damage` counts what did not check.
    std::vector<Record> records(std::size_t* damage = nullptr) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        std::vector<Record> all;
        for (const std::string& name : names) {
            const devicelog::ParsedLog parsed = devicelog::parseLog(fileBytes(name));
            if (damage)
                *damage += parsed.damage.size();
            all.insert(all.end(), parsed.records.begin(), parsed.records.end());
        }
        return all;
    }
    static std::string deviceBytes(const std::vector<Record>& records)
    {
        std::string bytes;
        for (const Record& r : records)
            if (r.kind == Kind::Device)
                bytes += r.payload;
        return bytes;
    }
    static std::vector<std::string> events(const std::vector<Record>& records)
    {
        std::vector<std::string> texts;
        for (const Record& r : records)
            if (r.kind == Kind::Event)
                texts.push_back(r.payload);
        return texts;
    }
    static bool hasEventStarting(const std::vector<Record>& records, const std::string& start)
    {
        const auto texts = events(records);
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(start, 0) == 0; });
    }

    std::string folder;
};

TEST_F(DeviceLog, EveryDeviceByteAndEveryEventIsKeptInOrderWithItsTime)
{
    startLogging();
    auto clients = connect(1);  // its one byte is typed at the device
    const std::string serial = everyByteValue();
    com1.deviceWrite(serial);
    EXPECT_EQ(withoutNul(serial), clients[0]->read(255));
    clients[0]->sendAll("ls\r");
    EXPECT_EQ("ls\r", com1.deviceRead(3));
    clients.clear();  // the client leaves
    server->screen();  // answered once the loop has been round: the close has been seen
    ASSERT_EQ(0, server->stop(SIGTERM)) << server->output();

    std::size_t damage = 0;
    const std::vector<Record> got = records(&damage);
    EXPECT_EQ(0u, damage);
    EXPECT_EQ(serial, deviceBytes(got));
    for (std::size_t i = 1; i < got.size(); ++i)
        EXPECT_LE(got[i - 1].micros, got[i].micros);
    const std::vector<std::string> texts = events(got);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ("server started", texts.front());
    EXPECT_EQ("server stopped", texts.back());
    for (const char* start : {"port COM1 opened (", "listening on port 5023", "client connected 127.0.0.1 ",
                              "client typed 127.0.0.1 ", "client left 127.0.0.1 ", "port COM1 closed"})
        EXPECT_TRUE(hasEventStarting(got, start)) << start;
    const auto typed = std::find_if(got.begin(), got.end(), [](const Record& r) {
        return r.kind == Kind::Typed && r.payload.ends_with("\nls\r");
    });
    EXPECT_NE(typed, got.end());
}

TEST_F(DeviceLog, AVanishedFolderKeepsTheRelayWholeAndTheLossIsLoggedWhenItIsBack)
{
    startLogging();
    auto clients = connect(1);
    com1.deviceWrite("before");
    EXPECT_EQ("before", clients[0]->read(6));
    fs::remove_all(folder);
    const std::string gone(20000, 'g');
    com1.deviceWrite(gone);
    EXPECT_EQ(gone, clients[0]->read(gone.size()));
    ASSERT_TRUE(server->waitForOutput("tidewire-box: Cannot write the device log in " + folder)) << server->output();
    fs::create_directory(folder);
    com1.deviceWrite("after");
    EXPECT_EQ("after", clients[0]->read(5));
    ASSERT_EQ(0, server->stop(SIGTERM)) << server->output();
    EXPECT_FALSE(server->waitForOutput("tidewire-box: Cannot write the device log", 0, 2));  // told once
    const std::vector<Record> got = records();
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(hasEventStarting(got, "lost ")) << ::testing::PrintToString(events(got));
    EXPECT_NE(deviceBytes(got).find("after"), std::string::npos);
}

TEST_F(DeviceLog, TheDialogRefusesAFileForAFolderAndKeepsWhatItTakes)
{
    const std::string file = prefix.file("plain");
    std::ofstream(file) << "x";
    start("text:" + file + "+ok,text:" + folder + "+ok");
    server->command(kLogDeviceOutput);
    ASSERT_TRUE(server->waitForOutput("tidewire-box: " + file + " is a file, not a folder")) << server->output();
    ASSERT_TRUE(server->waitForOutput("tidewire-dialog: Log Device Output text:" + folder + "+ok")) << server->output();
    server->screen();  // the command has been handled
    EXPECT_NE(fileBytes(prefix.file("server.ini")).find("Folder=" + folder), std::string::npos);
    auto clients = connect(1);
    com1.deviceWrite("logged");
    EXPECT_EQ("logged", clients[0]->read(6));
    ASSERT_EQ(0, server->stop(SIGTERM)) << server->output();
    EXPECT_NE(deviceBytes(records()).find("logged"), std::string::npos);
}

}  // namespace
}  // namespace tidewire::test
