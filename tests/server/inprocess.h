// The server's windows in this test process: a fresh prefix with the terminal control
// registered, a pty as COM1, message boxes recorded, and waits that keep the event loop running
// (the engine serves its sockets and the port on this thread).
#pragma once

#include "platform/framework/messagebox.h"
#include "server/bkvt100servapp.h"
#include "server/bkvt100servview.h"
#include "server/mainfrm.h"
#include "tests/server/serverharness.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tidewire::test {

class InProcessServer : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Runs the event loop until `done` or the bound passes; done()'s last answer.
    static bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 20000);
    // Writes all of `bytes` from the device, the event loop running while the line is full.
    void deviceWrite(const std::string& bytes);
    // What the device receives: exactly `count` bytes, the event loop running meanwhile.
    std::string deviceRead(std::size_t count, int timeoutMs = 20000) { return deviceRead(com1, count, timeoutMs); }
    static std::string deviceRead(const Pty& device, std::size_t count, int timeoutMs = 20000);
    // Bytes the device received that nobody read yet, after the loop ran for a while.
    std::string deviceDrain();
    std::string clientRead(const Client& client, std::size_t count, int timeoutMs = 20000);
    // The texts of the boxes shown so far that equal `text`.
    int boxesSaying(const QString& text) const;

    TempPrefix prefix;
    Pty com1;
    std::vector<MessageBoxRequest> boxes;

private:
    MessageBoxPresenter m_previousPresenter;
};

// The whole server window on top: the application started as a user starts it, its frame and
// view at hand, the application gone before the prefix.
class ServerWindowTest : public InProcessServer {
public:
    void TearDown() override;

    // Starts the application (with `ini` as its server.ini when given) and reads its start byte.
    void startWindow(const std::string& ini = "");

    std::unique_ptr<CBKVT100ServApp> app;
    CMainFrame* frame = nullptr;
    CBKVT100ServView* view = nullptr;
};

}  // namespace tidewire::test
