// Registered window messages and SendMessage within and across threads, on real Qt windows.
#include "platform/framework/messagebox.h"
#include "platform/framework/sentcalls.h"
#include "platform/framework/wnd.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(RegisteredMessages, SameNameSameIdFromC000Up)
{
    const UINT first = RegisterWindowMessageA("Tidewire test message one");
    const UINT second = RegisterWindowMessageA("Tidewire test message two");
    EXPECT_GE(first, 0xC000u);
    EXPECT_GE(second, 0xC000u);
    EXPECT_LE(second, 0xFFFFu);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, RegisterWindowMessageA("Tidewire test message one"));
    EXPECT_EQ(0u, RegisterWindowMessageA(""));
    EXPECT_EQ(0u, RegisterWindowMessageA(nullptr));
}

TEST(RegisteredMessages, ThreadsRacingForOneNameGetOneId)
{
    std::vector<UINT> ids(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < ids.size(); ++i)
        threads.emplace_back([&ids, i] { ids[i] = RegisterWindowMessageA("Tidewire raced name"); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(1u, std::set<UINT>(ids.begin(), ids.end()).size());
    EXPECT_GE(ids[0], 0xC000u);
}

TEST(SendMessage, SameThreadRunsTheHandlerAtOnce)
{
    CWnd window;
    const UINT msg = RegisterWindowMessageA("Tidewire same thread");
    window.bindMessage(msg, [](WPARAM w, LPARAM l) -> LRESULT { return static_cast<LRESULT>(w) + l; });
    EXPECT_EQ(42, SendMessage(&window, msg, 40, 2));
    EXPECT_EQ(0, SendMessage(&window, msg + 1000, 1, 1));  // nothing bound: default handling
    EXPECT_EQ(0, SendMessage(nullptr, msg, 1, 1));
}

TEST(SendMessage, FromAnotherThreadRunsOnTheWindowThreadAndWaitsForTheResult)
{
    CWnd window;
    const UINT msg = RegisterWindowMessageA("Tidewire cross thread");
    int handled = 0;  // touched by the handler only; read by the worker after each send
    QThread* handlerThread = nullptr;
    window.bindMessage(msg, [&](WPARAM w, LPARAM) -> LRESULT {
        handlerThread = QThread::currentThread();
        return static_cast<LRESULT>(++handled) * 10 + static_cast<LRESULT>(w);
    });
    std::vector<LRESULT> results;
    std::vector<int> seen;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        for (WPARAM i = 0; i < 50; ++i) {
            results.push_back(SendMessage(&window, msg, i, 0));
            seen.push_back(handled);  // the handler has returned: its write is visible
        }
        finished = true;
    });
    ASSERT_TRUE(waitServicingSentMessages([&] { return finished.load(); }, 20000));
    worker.join();
    ASSERT_EQ(50u, results.size());
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ((i + 1) * 10 + i, results[static_cast<std::size_t>(i)]);
        EXPECT_EQ(i + 1, seen[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(QCoreApplication::instance()->thread(), handlerThread);
}

TEST(SendMessage, TheEventLoopServesCrossThreadSends)
{
    CWnd window;
    const UINT msg = RegisterWindowMessageA("Tidewire event loop");
    window.bindMessage(msg, [](WPARAM, LPARAM l) -> LRESULT { return l * 2; });
    LRESULT result = 0;
    std::thread worker([&] {
        result = SendMessage(&window, msg, 0, 21);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                                  Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    worker.join();
    EXPECT_EQ(42, result);
}

TEST(SendMessage, AWindowDestroyedWithACallQueuedAnswersZero)
{
    auto window = std::make_unique<CWnd>();
    const UINT msg = RegisterWindowMessageA("Tidewire destroyed");
    bool ran = false;
    window->bindMessage(msg, [&](WPARAM, LPARAM) -> LRESULT { ran = true; return 7; });
    LRESULT result = -1;
    CWnd* target = window.get();
    std::thread worker([&] { result = SendMessage(target, msg, 0, 0); });
    // Once the send is queued, and without servicing it, destroy the window.
    while (!tidewire::hasQueuedCall(target))
        std::this_thread::yield();
    window.reset();
    worker.join();
    EXPECT_EQ(0, result);
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();  // the stale wake-up finds nothing to run
}

TEST(WaitServicingSentMessages, ReturnsFalseAtTheTimeOutWhenNotDone)
{
    EXPECT_FALSE(waitServicingSentMessages([] { return false; }, 30));
    EXPECT_TRUE(waitServicingSentMessages([] { return true; }, 0));
}

TEST(WaitServicingSentMessages, CarriesAnotherThreadsMessageBoxToThisThread)
{
    QString shownText;
    QThread* shownOn = nullptr;
    auto previous = tidewire::setMessageBoxPresenter([&](const tidewire::MessageBoxRequest& r) {
        shownText = r.text;
        shownOn = QThread::currentThread();
        return IDOK;
    });
    std::atomic<bool> finished{false};
    int answer = 0;
    std::thread worker([&] {
        answer = tidewire::messageBox(QStringLiteral("from the worker"), MB_OK | MB_ICONERROR);
        finished = true;
    });
    EXPECT_TRUE(waitServicingSentMessages([&] { return finished.load(); }, 20000));
    worker.join();
    tidewire::setMessageBoxPresenter(previous);
    EXPECT_EQ(IDOK, answer);
    EXPECT_EQ(QStringLiteral("from the worker"), shownText);
    EXPECT_EQ(QCoreApplication::instance()->thread(), shownOn);
}

TEST(WindowTimers, FireWithTheirOwnIdUntilKilled)
{
    struct TimerWnd : CWnd {
        std::vector<UINT_PTR> fired;
        void OnTimer(UINT_PTR id) override
        {
            fired.push_back(id);
            if (fired.size() == 3)
                KillTimer(id);
        }
    } window;
    ASSERT_TRUE(window.SetTimer(7, 1));
    waitServicingSentMessages(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            return window.fired.size() >= 3;
        },
        5000);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(std::vector<UINT_PTR>({7, 7, 7}), window.fired);
    EXPECT_FALSE(window.KillTimer(7));
}

TEST(WindowCreation, OnCreateFailureFailsCreateAndDestroyRunsOnDestroyOnce)
{
    struct Probe : CWnd {
        int createResult = 0;
        int destroyed = 0;
        int OnCreate() override { return createResult; }
        void OnDestroy() override { ++destroyed; }
    };
    Probe refusing;
    refusing.createResult = -1;
    EXPECT_FALSE(refusing.Create(nullptr, QStringLiteral("no"), 5, false));
    EXPECT_FALSE(refusing.DestroyWindow());
    EXPECT_EQ(0, refusing.destroyed);

    Probe window;
    EXPECT_TRUE(window.Create(nullptr, QStringLiteral("Brackenford test"), 61447, false));
    EXPECT_EQ(61447u, window.GetDlgCtrlID());
    EXPECT_EQ(QStringLiteral("Brackenford test"), window.windowTitle());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_FALSE(window.DestroyWindow());
    EXPECT_EQ(1, window.destroyed);
}

TEST(MessageHandlers, AnExceptionIsShownAndDoesNotLeaveTheMessage)
{
    QString shown;
    auto previous = tidewire::setMessageBoxPresenter([&](const tidewire::MessageBoxRequest& r) {
        shown = r.text;
        return IDOK;
    });
    CWnd window;
    const UINT msg = RegisterWindowMessageA("Tidewire throwing");
    window.bindMessage(msg, [](WPARAM, LPARAM) -> LRESULT { throw std::runtime_error("COM1:\nI/O Error !"); });
    EXPECT_EQ(-1, SendMessage(&window, msg, 0, 0));
    tidewire::setMessageBoxPresenter(previous);
    EXPECT_EQ(QStringLiteral("COM1:\nI/O Error !"), shown);
}

}  // namespace
