// The real client in process for end-to-end tests: a fresh prefix with the three components
// registered, a pty as COM1 behind the real BKVT100Serv, and CBKVT100App started offscreen with
// its boxes recorded. The terminal's screen is read the way a user copies it: select all with the
// mouse, copy, read the clipboard.
#pragma once

#include "client/bkvt100app.h"
#include "client/bkvt100view.h"
#include "platform/framework/messagebox.h"
#include "tests/server/serverharness.h"
#include "tests/support/support.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tidewire::test {

// Registers (or unregisters) the component library `name` of the build into the current prefix.
void registerComponent(const std::string& name, bool unregister = false);

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the server and waits for its start byte at the device.
    void startServer();
    // Starts the client (the command line's words in `arguments`); false when it did not start.
    bool startClient(const QStringList& arguments = {});
    // Closes the client's frame as the exit command does and ends the application object.
    void stopClient();
    CBKVT100View* view() const { return m_app ? m_app->view() : nullptr; }
    // Routes a command as if its menu item was chosen.
    void command(unsigned id);
    // The status bar's connection and KeyGuard text.
    QString statusText() const;
    // The enabled and checked state the update handlers give command `id` now.
    bool enabled(unsigned id);
    bool checked(unsigned id);

    // Connects through "&Connect" with `address` stored first; waits for the 0x17 at the device.
    void connectTo(const std::string& address);
    // Waits until the view's state is `connected`.
    bool waitConnected(bool connected, int timeoutMs = 20000);
    // The terminal's visible text, lines joined with '\n'.
    QString screenText();
    bool waitForScreen(const QString& text, int timeoutMs = 20000);
    // Reads `count` bytes at the device while the client's events keep running.
    std::string deviceRead(std::size_t count, int timeoutMs = 20000);

    // Answers the next modal dialog once it shows, with `answer` run on it.
    void answerNextDialog(std::function<void(QDialog*)> answer);
    std::vector<QString> boxTexts() const;

    TempPrefix prefix;
    Pty com1;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<CBKVT100App> m_app;
    std::vector<MessageBoxRequest> boxes;

private:
    MessageBoxPresenter m_previousPresenter;
    bool m_comInitialized = false;
};

}  // namespace tidewire::test
