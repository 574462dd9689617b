// The fixture of the end-to-end server tests: a fresh prefix, a pty as COM1, the real program,
// and clients the server has been seen to take.
#pragma once

#include "tests/server/serverharness.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tidewire::test {

inline const std::string kStartByte(1, '\x17');

// The whole content of the file at `path` (empty when it cannot be read).
std::string fileBytes(const std::string& path);
// A BKCCfg.dat for COM1 with the defaults but for the baud rate and stop bits (0 one, 2 two).
std::string settingsRecordBytes(unsigned baud, unsigned char stopBits);

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Whatever the test did, the program reported no sanitizer finding.
    void TearDown() override;

    // Starts the program (with `config` as its BKCCfg.dat when not empty) and waits for its start
    // byte at the device.
    void start(const std::string& dialogs = "", const std::string& config = "");
    // Connects n clients and makes sure the server has taken each: every client sends one byte,
    // which the server writes to the port only once the connection is its own. `receiveBuffer`
    // as for Client.
    std::vector<std::unique_ptr<Client>> connect(std::size_t n, int receiveBuffer = 0);

    TempPrefix prefix;
    Pty com1;
    std::unique_ptr<ServerProcess> server;
};

}  // namespace tidewire::test
