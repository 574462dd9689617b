// The terminal control created through CVt by CoCreateInstance from the registered libvt220.so
// in a fresh prefix: the order of use, the results the programs rely on, OnData through the sink
// map, refused re-entrant calls, the colour dialog, the printer.
#include "components/host/vt.h"
#include "components/host/vtcontract.h"

#include "platform/com/library.h"
#include "platform/com/runtime.h"
#include "platform/framework/messagebox.h"
#include "tests/support/support.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

using namespace tidewire::host;
using tidewire::test::TempPrefix;

constexpr UINT kControlId = 61446;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh prefix with the control registered, COM initialised, a parent view and a CVt.
class HostedTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        tidewire::com::SharedLibrary library(tidewire::test::builtLibrary("libvt220.so"));
        ASSERT_TRUE(library.loaded()) << library.error();
        auto registerServer = library.function<HRESULT (*)()>("DllRegisterServer");
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        sinks.addStringRef(kControlId, kEventOnData, [this](const std::string& text) {
            received += text;
            if (onData)
                onData();
        });
        sinks.addShortRef(kControlId, kEventOnError, [this](SHORT code) { errors.push_back(code); });
        previousPresenter = tidewire::setMessageBoxPresenter([this](const tidewire::MessageBoxRequest& box) {
            boxes.push_back(box);
            return IDOK;
        });
    }
    void TearDown() override
    {
        if (vt)
            vt->DestroyWindow();
        vt.reset();
        view.reset();
        tidewire::setMessageBoxPresenter(previousPresenter);
        CoUninitialize();
    }
    bool create()
    {
        view = std::make_unique<QWidget>();
        view->resize(640, 400);
        vt = std::make_unique<CVt>();
        return vt->Create("Brackenford VT100 Client", WS_CHILD | WS_VISIBLE, ControlRect {0, 0, 100, 100},
                          view.get(), kControlId, &sinks);
    }
    QString screen() const
    {
        QAccessibleInterface* terminal = QAccessible::queryAccessibleInterface(vt->controlWidget());
        return terminal && terminal->textInterface() ? terminal->textInterface()->text(0, -1) : QString();
    }
    void writeSettings(const std::string& text)
    {
        mkdir(prefix.file("windows").c_str(), 0700);
        std::ofstream(prefix.file("windows/vt220.ini"), std::ios::binary) << text;
    }

    TempPrefix prefix;
    CEventSinkMap sinks;
    std::string received;
    std::vector<SHORT> errors;
    std::function<void()> onData;
    std::vector<tidewire::MessageBoxRequest> boxes;
    tidewire::MessageBoxPresenter previousPresenter;
    std::unique_ptr<QWidget> view;
    std::unique_ptr<CVt> vt;
};

TEST_F(HostedTerminal, TheProgramsOrderOfUseGivesTheResultsTheyRelyOn)
{
    ASSERT_TRUE(create()) << std::hex << vt->lastResult();
    ASSERT_NE(vt->controlWidget(), nullptr);
    EXPECT_EQ(vt->controlWidget()->parentWidget(), vt.get());
    vt->SetShowHelp(false);
    EXPECT_FALSE(vt->GetShowHelp());

    // Not running yet: host output is dropped, the colour dialog refused, Destroy still TRUE.
    vt->SetWriteData("\x1b[c");
    EXPECT_EQ(received, "");
    EXPECT_FALSE(vt->ConfigureColor());
    EXPECT_TRUE(vt->Destroy());

    EXPECT_TRUE(vt->Initialize("BKVT100ConfigClient"));
    EXPECT_TRUE(vt->Initialize("BKVT100ConfigClient"));  // running: TRUE at once
    EXPECT_EQ(vt->GetConfigurationName(), "BKVT100ConfigClient");
    vt->SetWriteData("Trying...");
    EXPECT_TRUE(vt->VtFont(7));
    EXPECT_FALSE(vt->VtFont(8));
    EXPECT_FALSE(vt->VtFont(-1));

    vt->SetWriteData("\x1b[5n");  // a status query: the reply goes towards the host, 8-bit in VT200-8
    EXPECT_EQ(received, "\x9b" "0n");

    EXPECT_TRUE(vt->SaveConfig("BKVT100ConfigClient"));
    std::string file = readFile(prefix.file("windows/vt220.ini"));
    EXPECT_NE(file.find("1=BKVT100ConfigClient"), std::string::npos) << file;
    EXPECT_NE(file.find("fontsize=MEDIUM"), std::string::npos) << file;

    EXPECT_TRUE(vt->Destroy());
    received.clear();
    vt->SetWriteData("\x1b[5n");
    EXPECT_EQ(received, "");  // stopped again: dropped
    EXPECT_FALSE(vt->ConfigureColor());
}

// A long write is parsed beside the caller; its reply still comes, in order, as OnData.
TEST_F(HostedTerminal, ALongWritesRepliesComeOnceItIsParsed)
{
    ASSERT_TRUE(create());
    ASSERT_TRUE(vt->Initialize("BKVT100Config"));
    vt->SetWriteData((std::string(6000, 'x') + "\x1b[5n").c_str());
    vt->SetWriteData("\x1b[6n");  // short, but queued behind the long one
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() >= 7; }, 10000));
    // 6000 characters fill 75 lines of 80: the cursor stays on the last column of the last row.
    EXPECT_EQ(received, "\x9b" "0n" "\x9b" "24;80R");
}

TEST_F(HostedTerminal, AnInvalidNameShowsTheWarningAndSavesNothing)
{
    ASSERT_TRUE(create());
    for (const char* name : {"", "default", "DEFAULT"}) {
        SCOPED_TRACE(name);
        boxes.clear();
        EXPECT_FALSE(vt->SaveConfig(name));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Invalid configuration name.");
        EXPECT_EQ(boxes[0].caption, "Save Configuration");
        EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONWARNING);
    }
    struct stat st {};
    EXPECT_NE(stat(prefix.file("windows/vt220.ini").c_str(), &st), 0);
}

TEST_F(HostedTerminal, KeysReachTheSinkAsOnData)
{
    ASSERT_TRUE(create());
    ASSERT_TRUE(vt->Initialize("BKVT100Config"));
    QWidget* terminal = vt->controlWidget();
    QTest::keyClick(terminal, Qt::Key_A);
    QTest::keyClick(terminal, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(terminal, Qt::Key_Backspace);  // DEL by default
    QTest::keyClick(terminal, Qt::Key_Up);
    EXPECT_EQ(received, std::string("a\x17\x7f\x9b" "A"));
}

TEST_F(HostedTerminal, ACallIntoTheControlFromItsOwnEventIsRefused)
{
    ASSERT_TRUE(create());
    ASSERT_TRUE(vt->Initialize("BKVT100Config"));
    BOOL nestedResult = TRUE;
    HRESULT nestedHr = S_OK;
    bool nested = false;
    onData = [&] {
        if (std::exchange(nested, true))
            return;
        nestedResult = vt->SaveConfig("BKVT100Config");
        nestedHr = vt->lastResult();
        vt->SetWriteData("\x1b[5n");  // refused too: no second reply
    };
    vt->SetWriteData("\x1b[5n");
    EXPECT_FALSE(nestedResult);
    EXPECT_TRUE(FAILED(nestedHr));
    EXPECT_EQ(received, "\x9b" "0n");
    // Once the call has returned, calls go through again.
    EXPECT_TRUE(vt->SaveConfig("BKVT100Config"));
}

TEST_F(HostedTerminal, TheColourDialogAppliesTheChoiceAndSaveConfigStoresIt)
{
    ASSERT_TRUE(create());
    ASSERT_TRUE(vt->Initialize("BKVT100ConfigClient"));
    bool sawDialog = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        QList<QComboBox*> boxes = dialog->findChildren<QComboBox*>();
        sawDialog = boxes.size() == 3 && boxes[0]->count() == 9 && boxes[0]->itemText(8) == "OTHER";
        if (boxes.size() == 3) {
            boxes[0]->setCurrentIndex(4);  // RED
            boxes[1]->setCurrentIndex(1);  // BLUE
        }
        dialog->accept();
    });
    EXPECT_TRUE(vt->ConfigureColor());
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(vt->SaveConfig("BKVT100ConfigClient"));
    std::string file = readFile(prefix.file("windows/vt220.ini"));
    EXPECT_NE(file.find("forecolor=RED"), std::string::npos) << file;
    EXPECT_NE(file.find("backcolor=BLUE"), std::string::npos) << file;
    EXPECT_NE(file.find("boldcolor=WHITE"), std::string::npos) << file;
}

// The UTF8 property switches the running terminal to UTF-8 text and 7-bit replies; SaveConfig
// keeps it in the configuration, which a later Initialize loads.
TEST_F(HostedTerminal, TheEncodingPropertyChangesTheTerminalAndSaveConfigKeepsIt)
{
    ASSERT_TRUE(create());
    ASSERT_TRUE(vt->Initialize("BKVT100Config"));
    EXPECT_FALSE(vt->GetUtf8());
    vt->SetUtf8(true);
    EXPECT_TRUE(vt->GetUtf8());
    vt->SetWriteData("[ \xe2\x9c\x93 ] \xe6\x97\xa5\xe6\x9c\xac\x1b[5n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() >= 4; }, 10000));
    EXPECT_EQ(received, "\x1b[0n");
    EXPECT_TRUE(screen().startsWith(QStringLiteral("[ \u2713 ] \u65E5\u672C"))) << screen().left(20).toStdString();
    EXPECT_TRUE(vt->SaveConfig("BKVT100Config"));
    EXPECT_NE(readFile(prefix.file("windows/vt220.ini")).find("encoding=utf-8"), std::string::npos);
    EXPECT_TRUE(vt->Destroy());
    vt->SetUtf8(false);
    ASSERT_TRUE(vt->Initialize("BKVT100Config"));
    EXPECT_TRUE(vt->GetUtf8()) << "Initialize loads the saved encoding";
}

TEST_F(HostedTerminal, PrinterBytesGoToTheConfiguredFileOrRaiseOnError)
{
    const std::string printed = prefix.file("printed.out");
    writeSettings("[Good]\nprinter=file,raw," + printed + "\nhost_print=allow\n[Bad]\nprinter=none,raw," +
                  prefix.file("missing/folder/out") + "\nhost_print=allow\n");
    ASSERT_TRUE(create());
    ASSERT_TRUE(vt->Initialize("Good"));
    vt->SetWriteData("\x1b[5ihello printer\x1b[4i");
    EXPECT_TRUE(errors.empty());
    ASSERT_TRUE(vt->Destroy());  // ends the print job
    EXPECT_EQ(readFile(printed), "hello printer");

    ASSERT_TRUE(vt->Initialize("Bad"));
    vt->SetWriteData("\x1b[5ilost\x1b[4i");
    EXPECT_EQ(errors, std::vector<SHORT> {kVtErrorPrinterUnavailable});
    received.clear();
    vt->SetWriteData("\x1b[5n");  // the screen carries on
    EXPECT_EQ(received, "\x9b" "0n");
}

// Printer bytes parsed beside the GUI thread still go out on it: in order with what follows, and
// the job (its idle timer is the GUI thread's) ends once the printer has been idle.
TEST_F(HostedTerminal, PrinterBytesOfALongWriteKeepTheirOrderAndTheJobEndsWhenIdle)
{
    const std::string printed = prefix.file("printed.out");
    writeSettings("[Good]\nprinter=file,raw," + printed + "\nhost_print=allow\n");
    ASSERT_TRUE(create());
    ASSERT_TRUE(vt->Initialize("Good"));
    static std::vector<std::string> warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg)
            warnings.push_back(text.toStdString());
    });
    vt->SetWriteData(("\x1b[5i" + std::string(6000, 'A')).c_str());  // long: parsed beside
    vt->SetWriteData("B\x1b[4i");                                   // queued behind it
    const std::string expected = std::string(6000, 'A') + "B";
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(printed) == expected; }, 10000)) << readFile(printed).size();
    auto jobOpen = [&] {
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            if (std::filesystem::read_symlink(fd.path(), error) == printed)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !jobOpen(); }, 10000));
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_TRUE(errors.empty());
}

// Host output that comes while one of the control's dialogs is open (the caller's event loop runs
// inside it) is taken, not refused: parsed in order, small writes and a long one alike, with its
// replies held until the dialog's call ends.
TEST_F(HostedTerminal, OutputWhileADialogIsOpenIsShownInOrderWhenItCloses)
{
    ASSERT_TRUE(create());
    std::string lines;
    for (int i = 1; i <= 30; ++i)
        lines += "seq " + std::to_string(100000 + i).substr(1) + "\r\n";  // 11 bytes
    // The screen's 24 rows then hold the last 23 lines and the empty row below them.
    QStringList shown = QString::fromStdString(lines).split(QStringLiteral("\r\n")).mid(7);
    const QString expected = shown.join(QLatin1Char('\n'));
    std::vector<HRESULT> results;
    std::string receivedDuring;
    const auto writeDuringDialog = [&] {
        for (const std::string& part : {lines.substr(0, 11), lines.substr(11, 300), lines.substr(311), std::string("\x1b[5n")}) {
            vt->SetWriteData(part.c_str());
            results.push_back(vt->lastResult());
        }
        receivedDuring = received;
    };
    struct DialogCase {
        const char* name;
        std::function<bool()> run;
    };
    const DialogCase cases[] = {
        {"colour dialog", [&] {
             QTimer::singleShot(0, [&] {
                 auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                 writeDuringDialog();
                 if (dialog)
                     dialog->reject();
             });
             return vt->ConfigureColor();
         }},
        {"invalid name box", [&] {
             tidewire::setMessageBoxPresenter([&](const tidewire::MessageBoxRequest&) {
                 writeDuringDialog();
                 return IDOK;
             });
             return !vt->SaveConfig("default");
         }},
    };
    for (const DialogCase& dialog : cases) {
        SCOPED_TRACE(dialog.name);
        ASSERT_TRUE(vt->Initialize("BKVT100Config"));
        results.clear();
        received.clear();
        EXPECT_TRUE(dialog.run());
        EXPECT_EQ(results, std::vector<HRESULT>(4, S_OK));
        EXPECT_EQ(receivedDuring, "");  // the reply waits for the dialog's end
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen() == expected && !received.empty(); }, 10000))
            << screen().toStdString();
        EXPECT_EQ(received, "\x9b" "0n");
        EXPECT_TRUE(vt->Destroy());
    }
}

// Printing the host starts asks once per connection, unless host_print says allow or deny; what
// is printed while the question is open waits for the answer, what is denied is never printed,
// and the next connection (Initialize) asks again.
TEST_F(HostedTerminal, HostPrintingAsksOncePerConnectionOrFollowsTheSetting)
{
    const QString question = QStringLiteral("The device wants to print. Allow printing from the device for this connection?");
    struct PrintCase {
        const char* name;
        const char* key;  // host_print's value; nullptr: the key is absent
        int answer;
        bool asked;
        bool printed;
    };
    const PrintCase cases[] = {
        {"absent, yes", nullptr, IDYES, true, true},
        {"ask, yes", "ask", IDYES, true, true},
        {"ask, no", "ASK", IDNO, true, false},  // keywords in any case
        {"allow", "allow", IDNO, false, true},
        {"deny", "Deny", IDYES, false, false},
    };
    const auto printed = [&](const PrintCase& c) { return prefix.file(std::string(c.key ? c.key : "none") + ".out"); };
    std::string settings;
    for (const PrintCase& c : cases) {
        settings += std::string("[") + c.name + "]\nprinter=file,raw," + printed(c) + "\n";
        if (c.key)
            settings += std::string("host_print=") + c.key + "\n";
    }
    writeSettings(settings);
    ASSERT_TRUE(create());
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        errors.clear();
        int answer = c.answer;
        tidewire::setMessageBoxPresenter([&](const tidewire::MessageBoxRequest& box) {
            boxes.push_back(box);
            vt->SetWriteData("\x1b[5i more\x1b[4i");  // printed while the question is open
            return answer;
        });
        for (int connection = 1; connection <= 2; ++connection) {
            ASSERT_TRUE(vt->Initialize(c.name));
            vt->SetWriteData("\x1b[5ihello\x1b[4i");
            if (c.asked) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.size() == static_cast<std::size_t>(connection); }, 10000));
                EXPECT_EQ(boxes.back().text, question);
                EXPECT_EQ(boxes.back().type, MB_YESNO | MB_ICONQUESTION);
            }
            vt->SetWriteData("\x1b[5i again\x1b[4i");  // the answer holds for the connection
            ASSERT_TRUE(vt->Destroy());
            EXPECT_EQ(boxes.size(), c.asked ? static_cast<std::size_t>(connection) : 0u);
        }
        const std::string once = c.asked ? "hello more again" : "hello again";
        EXPECT_EQ(readFile(printed(c)), c.printed ? once + once : "");
        EXPECT_TRUE(errors.empty());
    }
}

TEST_F(HostedTerminal, AnUnregisteredControlFailsCreation)
{
    tidewire::com::SharedLibrary library(tidewire::test::builtLibrary("libvt220.so"));
    auto unregisterServer = library.function<HRESULT (*)()>("DllUnregisterServer");
    ASSERT_NE(unregisterServer, nullptr);
    ASSERT_EQ(unregisterServer(), S_OK);
    EXPECT_FALSE(create());
    EXPECT_EQ(vt->lastResult(), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(vt->Initialize("BKVT100Config"));
}

// The control's accessibility factory goes with its library: a widget asked for its accessible
// interface after the unload would otherwise call into code no longer mapped.
TEST_F(HostedTerminal, TheAccessibilityHookLeavesWithTheLibrary)
{
    ASSERT_TRUE(create());
    ASSERT_NE(QAccessible::queryAccessibleInterface(vt->controlWidget()), nullptr);
    vt->DestroyWindow();
    vt.reset();
    CoFreeUnusedLibraries();
    void* still = dlopen(tidewire::test::builtLibrary("libvt220.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (still)
        dlclose(still);
    ASSERT_EQ(still, nullptr) << "the library stayed loaded, so this proves nothing";

    QWidget other;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&other);
    ASSERT_NE(accessible, nullptr);
    EXPECT_NE(accessible->role(), QAccessible::Terminal);
}

}  // namespace
