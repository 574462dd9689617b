// TCP-IP > Listening... in the server window: the dialog shows server.ini's [Listen], refuses a
// port that is none, and what it takes is saved and listened on at once, the clients staying.
#include "server/bkvt100servapp.h"
#include "server/bkvt100servview.h"
#include "server/listeningdlg.h"
#include "server/mainfrm.h"
#include "server/serverenginewnd.h"
#include "server/serverstrings.h"
#include "tests/server/inprocess.h"
#include "tests/server/serverfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <fstream>

namespace tidewire::test {
namespace {

class Listening : public ServerWindowTest {
protected:
    void start()
    {
        ASSERT_NO_FATAL_FAILURE(startWindow());
        ASSERT_NE(app->engine(), nullptr);
    }

    // Chooses TCP-IP > Listening... and answers each dialog it opens with the next of `answers`
    // (port, address; an empty port cancels). The fields each dialog showed first are returned.
    std::vector<std::pair<QString, QString>> choose(std::vector<std::pair<QString, QString>> answers)
    {
        std::vector<std::pair<QString, QString>> shown;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* port = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("port")) : nullptr;
            if (!port || answers.empty() || dialog->property("answered").toBool())
                return;
            auto* address = dialog->findChild<QLineEdit*>(QStringLiteral("address"));
            shown.emplace_back(port->text(), address->text());
            const auto [nextPort, nextAddress] = answers.front();
            answers.erase(answers.begin());
            if (nextPort.isEmpty()) {
                dialog->setProperty("answered", true);
                dialog->reject();
                return;
            }
            port->setText(nextPort);
            address->setText(nextAddress);
            dialog->accept();  // a refused one stays open for the next answer
        });
        answer.start(10);
        EXPECT_TRUE(frame->routeCommand(ID_LISTENING));
        return shown;
    }

    std::string serverIni() const
    {
        std::ifstream in(prefix.file("server.ini"));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(Listening, TheDialogShowsServerIniRefusesNoPortAndAppliesWithClientsKept)
{
    std::ofstream(prefix.file("server.ini")) << "[Listen]\nPort=5023\nAddress=127.0.0.1\n";
    start();
    Client kept(false);
    ASSERT_TRUE(kept.connected());
    kept.sendAll("+");
    ASSERT_EQ("+", deviceRead(1));

    const auto shown = choose({{"0", ""}, {"5024", "bad"}, {"5024", ""}});
    ASSERT_EQ(3u, shown.size());
    EXPECT_EQ(shown[0], std::make_pair(QStringLiteral("5023"), QStringLiteral("127.0.0.1")));
    EXPECT_EQ(1, boxesSaying(QStringLiteral("\"0\" is not a TCP port (1 to 65535).")));
    EXPECT_EQ(1, boxesSaying(QStringLiteral("\"bad\" is not a numeric IPv4 address or \"::\".")));
    EXPECT_NE(serverIni().find("Port=5024"), std::string::npos) << serverIni();
    EXPECT_EQ(app->engine()->GetListenSettings(), (ListenSettings {5024, QString()}));

    Client moved(false, 20000, 0, nullptr, 5024);
    ASSERT_TRUE(moved.connected());
    moved.sendAll("m");
    EXPECT_EQ("m", deviceRead(1));
    EXPECT_FALSE(Client(false).connected());  // 5023 is no longer listened on
    kept.sendAll("k");
    EXPECT_EQ("k", deviceRead(1));
    deviceWrite("both");
    EXPECT_EQ("both", clientRead(kept, 4));
    EXPECT_EQ("both", clientRead(moved, 4));
}

TEST_F(Listening, CancelChangesNothing)
{
    start();
    choose({{"", ""}});
    EXPECT_EQ(app->engine()->GetListenSettings(), ListenSettings {});
    EXPECT_EQ(serverIni().find("[Listen]"), std::string::npos);
    EXPECT_TRUE(Client(false).connected());
}

}  // namespace
}  // namespace tidewire::test
