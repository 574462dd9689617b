// The in-process server fixture.
#include "tests/server/inprocess.h"

#include "platform/com/library.h"
#include "platform/com/runtime.h"
#include "server/servermessages.h"
#include "server/serverstrings.h"

#include <QCoreApplication>
#include <cstdlib>
#include <fstream>
#include <QTest>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tidewire::test {

void InProcessServer::SetUp()
{
    // The settings file goes into the test's own folder: cases of this program run side by side.
    setenv("TIDEWIRE_TEST_MODULE_FOLDER", prefix.path().c_str(), 1);
    serverMessages();  // as the program does when it loads
    addServerStrings();
    bringLoopbackUp();
    com1.linkAs("COM1");
    com::SharedLibrary library(builtLibrary("libvt220.so"));
    ASSERT_TRUE(library.loaded()) << library.error();
    auto registerServer = library.function<HRESULT (*)()>("DllRegisterServer");
    ASSERT_NE(registerServer, nullptr);
    ASSERT_EQ(registerServer(), S_OK);
    m_previousPresenter = setMessageBoxPresenter([this](const MessageBoxRequest& box) {
        boxes.push_back(box);
        return IDOK;
    });
}

void InProcessServer::TearDown()
{
    if (HasFailure())
        for (const MessageBoxRequest& box : boxes)
            ADD_FAILURE() << "box: " << box.text.toStdString();
    setMessageBoxPresenter(m_previousPresenter);
}

bool InProcessServer::pumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    return QTest::qWaitFor(done, timeoutMs);
}

void InProcessServer::deviceWrite(const std::string& bytes)
{
    std::size_t done = 0;
    pumpUntil([&] {
        ssize_t n;
        while (done < bytes.size() && (n = ::write(com1.deviceFd(), bytes.data() + done, bytes.size() - done)) > 0)
            done += static_cast<std::size_t>(n);
        return done == bytes.size();
    });
}

std::string InProcessServer::deviceRead(const Pty& device, std::size_t count, int timeoutMs)
{
    std::string got;
    pumpUntil([&] {
        char buffer[4096];
        pollfd p {device.deviceFd(), POLLIN, 0};
        while (got.size() < count && poll(&p, 1, 0) > 0) {
            const ssize_t n = ::read(device.deviceFd(), buffer, std::min(sizeof buffer, count - got.size()));
            if (n <= 0)
                break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got.size() >= count;
    }, timeoutMs);
    return got;
}

std::string InProcessServer::deviceDrain()
{
    QCoreApplication::processEvents();
    return deviceRead(1 << 20, 0);
}

std::string InProcessServer::clientRead(const Client& client, std::size_t count, int timeoutMs)
{
    std::string got;
    pumpUntil([&] {
        char buffer[65536];
        ssize_t n;
        while (got.size() < count
               && (n = ::recv(client.descriptor(), buffer, std::min(sizeof buffer, count - got.size()), MSG_DONTWAIT)) > 0)
            got.append(buffer, static_cast<std::size_t>(n));
        return got.size() >= count;
    }, timeoutMs);
    return got;
}

int InProcessServer::boxesSaying(const QString& text) const
{
    int n = 0;
    for (const MessageBoxRequest& box : boxes)
        n += box.text == text ? 1 : 0;
    return n;
}

void ServerWindowTest::TearDown()
{
    app.reset();
    InProcessServer::TearDown();
}

void ServerWindowTest::startWindow(const std::string& ini)
{
    if (!ini.empty())
        std::ofstream(prefix.file("server.ini")) << ini;
    app = std::make_unique<CBKVT100ServApp>();
    ASSERT_TRUE(app->InitInstance());
    frame = static_cast<CMainFrame*>(app->mainFrame());
    view = dynamic_cast<CBKVT100ServView*>(frame->MDIGetActive()->GetActiveView());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ("\x17", deviceRead(1)) << "no start byte";
}

}  // namespace tidewire::test
