// TCP-IP > Web Viewer...: the dialog shows server.ini's [Web], refuses what the door could not
// open with (each with its own text), and what it takes is saved and listened on at once; Copy
// puts the link on the clipboard, Renew makes a new token only when the operator agrees, Help
// opens the topic "Watching in a browser".
#include "server/serverstrings.h"
#include "server/web/webviewerdlg.h"
#include "tests/server/helpcall.h"
#include "tests/server/inprocess.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace tidewire::test {
namespace {

const std::string kToken = "00112233445566778899aabbccddeeff";

std::string iniText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// Whether the file's text holds `line` as a line of its own.
bool holdsLine(const std::string& text, const std::string& line)
{
    std::istringstream lines(text);
    for (std::string next; std::getline(lines, next);)
        if (next == line || next == line + "\r")
            return true;
    return false;
}

QLineEdit* edit(QDialog& dialog, const char* name)
{
    return dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
}
QCheckBox* check(QDialog& dialog, const char* name)
{
    return dialog.findChild<QCheckBox*>(QString::fromLatin1(name));
}

// The first line of the door's answer to a GET of `target` on `port`; empty when nobody listens.
std::string statusLine(quint16 port, const std::string& target)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    InProcessServer::pumpUntil([&] {
        return socket.state() == QAbstractSocket::ConnectedState || socket.state() == QAbstractSocket::UnconnectedState;
    });
    if (socket.state() != QAbstractSocket::ConnectedState)
        return {};
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    socket.write(request.data(), qint64(request.size()));
    QByteArray got;
    InProcessServer::pumpUntil([&] {
        got += socket.readAll();
        return got.contains("\r\n") || socket.state() == QAbstractSocket::UnconnectedState;
    });
    return got.left(got.indexOf("\r\n")).toStdString();
}

// The dialog alone, on settings given to it: what OK refuses and what it returns.
class WebViewerDialog : public InProcessServer {
protected:
    // Fills the fields, presses OK; the texts of the boxes it showed.
    QStringList accept(CWebViewerDlg& dialog, bool on, const QString& port, const QString& address,
                       const QString& cert, const QString& key)
    {
        const std::size_t before = boxes.size();
        check(dialog, "enabled")->setChecked(on);
        edit(dialog, "port")->setText(port);
        edit(dialog, "address")->setText(address);
        edit(dialog, "cert")->setText(cert);
        edit(dialog, "key")->setText(key);
        dialog.accept();
        QStringList texts;
        for (std::size_t i = before; i < boxes.size(); ++i)
            texts << boxes[i].text;
        return texts;
    }
    QString file(const char* name, const char* content = "-----BEGIN X-----\n")
    {
        std::ofstream(prefix.file(name)) << content;
        return QString::fromStdString(prefix.file(name));
    }
};

TEST_F(WebViewerDialog, BadValuesAreRefusedWithTheirTextAndTheDialogStays)
{
    const QString cert = file("cert.pem");
    const QString key = file("key.pem");
    const QString missing = QString::fromStdString(prefix.file("none.pem"));
    const QString folder = QString::fromStdString(prefix.path());
    const struct {
        QString port, address, cert, key, box;
    } cases[] = {
        {"0", "", "", "", "\"0\" is not a TCP port (1 to 65535)."},
        {"65536", "", "", "", "\"65536\" is not a TCP port (1 to 65535)."},
        {"80x", "", "", "", "\"80x\" is not a TCP port (1 to 65535)."},
        {"8023", "here", "", "", "\"here\" is not a numeric IP address."},
        {"8023", "", cert, "", "HTTPS needs both files, the certificate and its key; for HTTP leave both empty."},
        {"8023", "", "", key, "HTTPS needs both files, the certificate and its key; for HTTP leave both empty."},
        {"8023", "", missing, key, QStringLiteral("\"%1\" does not exist.").arg(missing)},
        {"8023", "", cert, folder, QStringLiteral("\"%1\" is not a file.").arg(folder)},
    };
    for (const auto& c : cases) {
        CWebViewerDlg dialog(WebSettings {});
        dialog.show();
        EXPECT_EQ(accept(dialog, true, c.port, c.address, c.cert, c.key), QStringList {c.box}) << c.box.toStdString();
        EXPECT_TRUE(dialog.isVisible()) << c.box.toStdString();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.box.toStdString();
    }
}

TEST_F(WebViewerDialog, GoodValuesAreReturnedAndOffIsPortZero)
{
    const QString cert = file("cert.pem");
    const QString key = file("key.pem");
    {
        CWebViewerDlg dialog(WebSettings {0, "", kToken, "", "", false});
        EXPECT_FALSE(check(dialog, "enabled")->isChecked());
        EXPECT_EQ(edit(dialog, "port")->text(), "8023");  // suggested while off
        check(dialog, "browsersMayType")->setChecked(true);
        EXPECT_EQ(accept(dialog, true, " 8443 ", "::1", cert, key), QStringList {});
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        const WebSettings& chosen = dialog.settings();
        EXPECT_EQ(chosen.port, 8443);
        EXPECT_EQ(chosen.address, "::1");
        EXPECT_EQ(chosen.token, kToken);
        EXPECT_EQ(chosen.cert, cert.toStdString());
        EXPECT_EQ(chosen.key, key.toStdString());
        EXPECT_TRUE(chosen.browsersMayType);
        EXPECT_EQ(edit(dialog, "link")->text().toStdString(), "https://[::1]:8443/?token=" + kToken);
    }
    {
        // Off takes any port text, for it keeps none.
        CWebViewerDlg dialog(WebSettings {8023, "127.0.0.1", kToken, "", "", true});
        EXPECT_TRUE(check(dialog, "enabled")->isChecked());
        EXPECT_EQ(edit(dialog, "link")->text().toStdString(), "http://127.0.0.1:8023/?token=" + kToken);
        EXPECT_EQ(accept(dialog, false, "none", "127.0.0.1", "", ""), QStringList {});
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.settings().port, 0);
        EXPECT_EQ(dialog.settings().token, kToken);
    }
}

TEST_F(WebViewerDialog, CopyPutsTheLinkOnTheClipboard)
{
    CWebViewerDlg dialog(WebSettings {8023, "127.0.0.1", kToken, "", "", false});
    QApplication::clipboard()->setText(QStringLiteral("before"));
    dialog.findChild<QPushButton*>(QStringLiteral("copy"))->click();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "http://127.0.0.1:8023/?token=" + kToken);
}

TEST_F(WebViewerDialog, RenewMakesANewTokenOnlyWhenTheOperatorAgrees)
{
    int answer = IDNO;
    QStringList asked;
    const MessageBoxPresenter recording = setMessageBoxPresenter([&](const MessageBoxRequest& box) {
        asked << box.text;
        return answer;
    });
    CWebViewerDlg dialog(WebSettings {8023, "127.0.0.1", kToken, "", "", false});
    auto* renew = dialog.findChild<QPushButton*>(QStringLiteral("renew"));
    renew->click();
    EXPECT_EQ(edit(dialog, "link")->text().toStdString(), "http://127.0.0.1:8023/?token=" + kToken);
    answer = IDYES;
    renew->click();
    const std::string link = edit(dialog, "link")->text().toStdString();
    std::smatch token;
    ASSERT_TRUE(std::regex_match(link, token, std::regex("http://127\\.0\\.0\\.1:8023/\\?token=([0-9a-f]{32})"))) << link;
    EXPECT_NE(token[1], kToken);
    dialog.accept();
    EXPECT_EQ(dialog.settings().token, token[1]);
    setMessageBoxPresenter(recording);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], "Make a new access link? Links given out so far stop working once you press OK.");
}

TEST_F(WebViewerDialog, ANewDoorGetsATokenToShow)
{
    CWebViewerDlg dialog(WebSettings {});
    EXPECT_TRUE(std::regex_match(edit(dialog, "link")->text().toStdString(),
                                 std::regex("http://[0-9.]+:8023/\\?token=[0-9a-f]{32}")))
        << edit(dialog, "link")->text().toStdString();
}

// The help viewer is a process of its own; the test stands in for the running viewer.
TEST_F(WebViewerDialog, HelpOpensItsTopic)
{
    CWebViewerDlg dialog(WebSettings {});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    const std::string location = helpLocationAskedBy([&] { QTest::keyClick(&dialog, Qt::Key_F1); });
    EXPECT_EQ(location, builtProgram("Tidewire Help.chm") + "::/Watching in a browser.htm");
}

// The dialog in the server window: TCP-IP > Web Viewer... saves to server.ini and reopens the door.
class WebViewerCommand : public ServerWindowTest {
protected:
    void SetUp() override
    {
        ServerWindowTest::SetUp();
        setenv("TIDEWIRE_WEB_FOLDER", TIDEWIRE_BUILD_WEB_FOLDER, 1);  // the test program is not in bin/
    }
    void TearDown() override
    {
        ServerWindowTest::TearDown();
        unsetenv("TIDEWIRE_WEB_FOLDER");
    }
    // Chooses TCP-IP > Web Viewer... and lets `fill` answer the dialog once it is up.
    void choose(const std::function<void(CWebViewerDlg&)>& fill)
    {
        bool answered = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<CWebViewerDlg*>(QApplication::activeModalWidget());
            if (!dialog || answered)
                return;
            answered = true;
            fill(*dialog);
        });
        answer.start(10);
        EXPECT_TRUE(frame->routeCommand(ID_WEB_VIEWER));
        EXPECT_TRUE(answered);
    }
};

TEST_F(WebViewerCommand, OkSavesServerIniAndTheDoorReopensOnTheNewPort)
{
    ASSERT_NO_FATAL_FAILURE(startWindow("[Web]\nPort=8023\nAddress=127.0.0.1\nToken=" + kToken + "\n"));
    ASSERT_NE(view->GetWebViewer(), nullptr);
    EXPECT_EQ(statusLine(8023, "/?token=" + kToken), "HTTP/1.1 200 OK");
    QString shownLink;
    choose([&](CWebViewerDlg& dialog) {
        shownLink = edit(dialog, "link")->text();
        edit(dialog, "port")->setText(QStringLiteral("8024"));
        check(dialog, "browsersMayType")->setChecked(true);
        dialog.accept();
    });
    EXPECT_EQ(shownLink.toStdString(), "http://127.0.0.1:8023/?token=" + kToken);
    const std::string ini = iniText(prefix.file("server.ini"));
    for (const std::string& line : std::vector<std::string> {"Port=8024", "Address=127.0.0.1", "Token=" + kToken, "BrowsersMayType=1", "Cert=", "Key="})
        EXPECT_TRUE(holdsLine(ini, line)) << line << " in\n" << ini;
    ASSERT_NE(view->GetWebViewer(), nullptr);
    EXPECT_EQ(view->GetWebViewer()->port(), 8024);
    EXPECT_EQ(statusLine(8024, "/?token=" + kToken), "HTTP/1.1 200 OK");
    EXPECT_EQ(statusLine(8023, "/?token=" + kToken), "");  // nobody listens there any more
}

TEST_F(WebViewerCommand, OffClosesTheDoorAndOnOpensIt)
{
    ASSERT_NO_FATAL_FAILURE(startWindow());
    EXPECT_EQ(view->GetWebViewer(), nullptr);
    std::string token;
    choose([&](CWebViewerDlg& dialog) {
        check(dialog, "enabled")->setChecked(true);
        edit(dialog, "address")->setText(QStringLiteral("127.0.0.1"));
        dialog.accept();
        token = dialog.settings().token;
    });
    ASSERT_NE(view->GetWebViewer(), nullptr);
    EXPECT_EQ(statusLine(8023, "/?token=" + token), "HTTP/1.1 200 OK");
    EXPECT_EQ(statusLine(8023, "/?token=wrong").rfind("HTTP/1.1 403", 0), 0u);
    choose([&](CWebViewerDlg& dialog) { dialog.accept(); });  // the same port, taken again at once
    ASSERT_NE(view->GetWebViewer(), nullptr);
    EXPECT_EQ(statusLine(8023, "/?token=" + token), "HTTP/1.1 200 OK");
    choose([&](CWebViewerDlg& dialog) {
        check(dialog, "enabled")->setChecked(false);
        dialog.accept();
    });
    EXPECT_EQ(view->GetWebViewer(), nullptr);
    EXPECT_EQ(statusLine(8023, "/?token=" + token), "");
    EXPECT_TRUE(holdsLine(iniText(prefix.file("server.ini")), "Port=0")) << iniText(prefix.file("server.ini"));
}

TEST_F(WebViewerCommand, ADoorThatCannotOpenIsSaid)
{
    ASSERT_NO_FATAL_FAILURE(startWindow());
    QTcpServer holder;  // the port taken by another program
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 8023));
    choose([&](CWebViewerDlg& dialog) {
        check(dialog, "enabled")->setChecked(true);
        edit(dialog, "address")->setText(QStringLiteral("127.0.0.1"));
        dialog.accept();
    });
    EXPECT_EQ(view->GetWebViewer(), nullptr);
    ASSERT_EQ(boxesSaying(QStringLiteral("The web viewer cannot open; browsers cannot watch.")), 1);
    EXPECT_EQ(boxes.back().detail.left(28), QStringLiteral("cannot listen on port 8023: "));
}

}  // namespace
}  // namespace tidewire::test
