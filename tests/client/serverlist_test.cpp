// The Server Info dialog's list of announced servers: a real BKVT100Serv on a port of its own,
// announced through an Avahi daemon of the test's own, is listed with its COM port and line, and
// choosing it puts its address and port into the field.
#include "client/serverinfodlg.h"
#include "tests/server/serverfixture.h"
#include "tests/support/eventwait.h"
#include "tests/support/privateavahi.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <fstream>

namespace tidewire::test {
namespace {

class ServerList : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (!avahi.unavailable().empty())
            GTEST_SKIP() << "no Avahi daemon of the test's own: " << avahi.unavailable();
    }
    PrivateAvahi avahi;
};

TEST_F(ServerList, AnAnnouncedServerIsListedAndChoosingItFillsTheAddress)
{
    std::ofstream(prefix.file("server.ini")) << "[Listen]\nPort=5024\n";
    start();
    CServerInfoDlg dialog;
    const int plainWidth = dialog.width();
    QTreeWidget* list = nullptr;
    ASSERT_TRUE(runEventsUntil([&] {
        list = dialog.findChild<QTreeWidget*>(QLatin1String(CServerInfoDlg::kServerListName));
        return list && list->topLevelItemCount() == 1;
    }));
    QTreeWidgetItem* found = list->topLevelItem(0);
    EXPECT_EQ("127.0.0.1:5024", found->text(CServerInfoDlg::ServerColumnAddress).toStdString());
    EXPECT_EQ("COM1", found->text(CServerInfoDlg::ServerColumnComPort).toStdString());
    EXPECT_EQ("9600 8N1", found->text(CServerInfoDlg::ServerColumnSettings).toStdString());
    EXPECT_GT(dialog.width(), plainWidth) << "the list stands beside the field";
    EXPECT_TRUE(dialog.rect().contains(list->geometry()));

    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("1000"));
    ASSERT_NE(nullptr, field);
    list->setCurrentItem(found);
    EXPECT_EQ("127.0.0.1:5024", field->text().toStdString());
}

}  // namespace
}  // namespace tidewire::test
