// The end-to-end server fixture.
#include "tests/server/serverfixture.h"

#include "platform/serial/settingsrecord.h"

#include <fstream>
#include <sstream>

namespace tidewire::test {

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string settingsRecordBytes(unsigned baud, unsigned char stopBits)
{
    SettingsRecord settings;
    settings.baudRate = baud;
    settings.stopBits = stopBits;
    const SettingsRecordBytes bytes = encodeSettingsRecord(settings);
    return std::string(bytes.begin(), bytes.end());
}

void ServerTest::SetUp()
{
    bringLoopbackUp();
    com1.linkAs("COM1");
}

void ServerTest::TearDown()
{
    if (server) {
        EXPECT_EQ(std::string::npos, server->output().find("Sanitizer")) << server->output();
    }
}

void ServerTest::start(const std::string& dialogs, const std::string& config)
{
    server = std::make_unique<ServerProcess>(dialogs, config);
    ASSERT_EQ(kStartByte, com1.deviceRead(1, 30000)) << server->output();
}

std::vector<std::unique_ptr<Client>> ServerTest::connect(std::size_t n, int receiveBuffer)
{
    std::vector<std::unique_ptr<Client>> clients;
    for (std::size_t i = 0; i < n; ++i) {
        clients.push_back(std::make_unique<Client>(true, 20000, receiveBuffer));
        EXPECT_TRUE(clients.back()->connected()) << (server ? server->output() : std::string());
        clients.back()->sendAll("+");
    }
    EXPECT_EQ(std::string(n, '+'), com1.deviceRead(n, 20000));
    return clients;
}

}  // namespace tidewire::test
