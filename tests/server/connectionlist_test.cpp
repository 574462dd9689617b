// The connection list against a running engine with real loopback clients and a clock of the
// test's own: the list's rows through connects, disconnects and time, and the figures of the
// extra columns against what the clients really received.
#include "server/connectionlistdlg.h"
#include "server/serverenginewnd.h"
#include "tests/server/inprocess.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

namespace tidewire::test {
namespace {

class ConnectionList : public InProcessServer {
public:
    void SetUp() override
    {
        InProcessServer::SetUp();
        engine = std::make_unique<CServerEngineWnd>(nullptr, nullptr);
        engine->setClock([this] { return now; });
        ASSERT_TRUE(engine->Create(nullptr, QStringLiteral("Brackenford VT100 server"), 61447, false));
        ASSERT_TRUE(engine->Start());
        dialog.SetClientList(&engine->GetClientList(), &engine->GetDroppedClients());
        dialog.setClock([this] { return now; });
        ASSERT_TRUE(dialog.Create(nullptr));
        dialog.show();
    }
    void TearDown() override
    {
        clients.clear();
        dialog.DestroyWindow();
        engine->DestroyWindow();
        engine.reset();
        InProcessServer::TearDown();
    }

    // Connects a client and waits until the engine has it; its row is told by its port.
    void connect(int receiveBuffer = 0)
    {
        const std::size_t before = engine->GetClientList().size();
        clients.push_back(std::make_unique<Client>(false, 20000, receiveBuffer));
        ASSERT_TRUE(clients.back()->connected());
        ASSERT_TRUE(pumpUntil([&] { return engine->GetClientList().size() > before; }));
        ports.push_back(engine->GetClientList().back()->m_peerPort);
    }
    void disconnect(std::size_t index)
    {
        const std::size_t before = engine->GetClientList().size();
        clients[index].reset();
        ASSERT_TRUE(pumpUntil([&] { return engine->GetClientList().size() < before; }));
    }

    struct Row {
        QString address;
        QString time;
        QString port;
        bool greyed;
        bool operator==(const Row&) const = default;
        friend void PrintTo(const Row& row, std::ostream* out)
        {
            *out << "{" << row.address.toStdString() << " | " << row.time.toStdString() << " | "
                 << row.port.toStdString() << (row.greyed ? " | greyed}" : "}");
        }
    };
    std::vector<Row> rows()
    {
        std::vector<Row> shown;
        QTreeWidget* list = dialog.listControl();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            shown.push_back({item->text(0), item->text(1), item->text(2),
                             item->foreground(0) == dialog.palette().brush(QPalette::Disabled, QPalette::Text)});
        }
        return shown;
    }
    Row live(std::size_t client, const char* time) const
    {
        return {QStringLiteral("127.0.0.1"), QString::fromLatin1(time), QString::number(ports[client]), false};
    }
    Row dropped(std::size_t client, const char* reason) const
    {
        return {QStringLiteral("127.0.0.1"), QString::fromLatin1(reason), QString::number(ports[client]), true};
    }
    static Row none() { return {QStringLiteral("No clients connected"), QString(), QString(), false}; }

    std::time_t now = 1700000000;
    std::unique_ptr<CServerEngineWnd> engine;
    CConnectionListDlg dialog;
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<UINT> ports;
};

TEST_F(ConnectionList, RowsFollowTheClientsThroughConnectsDisconnectsAndTime)
{
    struct Case {
        const char* name;
        std::function<void(ConnectionList&)> act;
        std::function<std::vector<Row>(const ConnectionList&)> expected;
    };
    const Case cases[] = {
        {"shown with no clients", [](ConnectionList&) {}, [](const ConnectionList&) { return std::vector<Row> {none()}; }},
        {"the first client takes row 0", [](ConnectionList& t) { t.connect(); },
         [](const ConnectionList& t) { return std::vector<Row> {t.live(0, "0 Days, 00:00:00")}; }},
        {"three clients in connection order", [](ConnectionList& t) { t.now += 65; t.connect(); t.now += 2; t.connect(); },
         [](const ConnectionList& t) {
             return std::vector<Row> {t.live(0, "0 Days, 00:01:07"), t.live(1, "0 Days, 00:00:02"),
                                      t.live(2, "0 Days, 00:00:00")};
         }},
        {"the second leaves: first and third, then it greyed", [](ConnectionList& t) { t.disconnect(1); },
         [](const ConnectionList& t) {
             return std::vector<Row> {t.live(0, "0 Days, 00:01:07"), t.live(2, "0 Days, 00:00:00"),
                                      t.dropped(1, "closed")};
         }},
        {"ten seconds on, the greyed row is gone", [](ConnectionList& t) { t.now += 10; },
         [](const ConnectionList& t) {
             return std::vector<Row> {t.live(0, "0 Days, 00:01:17"), t.live(2, "0 Days, 00:00:10")};
         }},
        {"a day, an hour, a minute and a second", [](ConnectionList& t) { t.now += 86400 + 3600 + 60 + 1 - 77; },
         [](const ConnectionList& t) {
             return std::vector<Row> {t.live(0, "1 Days, 01:01:01"), t.live(2, "1 Days, 00:59:54")};
         }},
        {"the last clients leave", [](ConnectionList& t) {
             t.clients[2]->reset();
             t.pumpUntil([&] { return t.engine->GetClientList().size() == 1; });
             t.disconnect(0);
         },
         [](const ConnectionList& t) { return std::vector<Row> {none(), t.dropped(2, "reset"), t.dropped(0, "closed")}; }},
        {"and ten seconds on only the one row is left", [](ConnectionList& t) { t.now += 10; },
         [](const ConnectionList&) { return std::vector<Row> {none()}; }},
    };
    for (const Case& c : cases) {
        c.act(*this);
        dialog.RefreshList();
        EXPECT_EQ(rows(), c.expected(*this)) << c.name;
    }
}

TEST_F(ConnectionList, RowsStayAsTheyWereWhileHiddenAndTheFirstRowIsReusedForTheFirstClient)
{
    dialog.RefreshList();
    QTreeWidgetItem* first = dialog.listControl()->topLevelItem(0);
    connect();
    dialog.RefreshList();
    EXPECT_EQ(dialog.listControl()->topLevelItem(0), first);
    EXPECT_EQ(dialog.listControl()->topLevelItemCount(), 1);
    dialog.hide();
    now += 5;
    dialog.RefreshList();
    EXPECT_EQ(first->text(1), QStringLiteral("0 Days, 00:00:00"));
    dialog.show();
    dialog.RefreshList();
    EXPECT_EQ(first->text(1), QStringLiteral("0 Days, 00:00:05"));
}

TEST_F(ConnectionList, ColumnsAreTheTwoOfTheTemplateAtHalfTheListThenPortSentQueuedTypesTyped)
{
    QTreeWidget* list = dialog.listControl();
    ASSERT_EQ(list->columnCount(), 7);
    const QStringList headings {"IP Address", "Connection Time", "Port", "Sent", "Queued", "Types", "Typed"};
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(list->headerItem()->text(column), headings[column]);
    EXPECT_EQ(list->columnWidth(0), list->frameGeometry().width() / 2);
    EXPECT_EQ(list->columnWidth(1), list->frameGeometry().width() / 2);
}

// The template's size is the least; a larger window gives the list all it gains, the columns keep
// their widths, and the list scrolls sideways to the last of its columns.
TEST_F(ConnectionList, TheListGrowsWithItsWindowAndScrollsSidewaysToItsLastColumn)
{
    QTreeWidget* list = dialog.listControl();
    ASSERT_TRUE(pumpUntil([&] { return dialog.isVisible(); }));
    const QSize least = dialog.size();
    EXPECT_EQ(dialog.minimumSize(), least);
    const QRect before = list->geometry();
    QList<int> widths;
    for (int column = 0; column < list->columnCount(); ++column)
        widths << list->columnWidth(column);
    ASSERT_GT(list->horizontalScrollBar()->maximum(), 0) << "all columns fit in the template's list";
    list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
    const QRect last = list->visualRect(list->model()->index(0, CConnectionListDlg::kTyped));
    EXPECT_LE(last.right(), list->viewport()->width());

    dialog.resize(least + QSize(300, 200));
    ASSERT_TRUE(pumpUntil([&] { return list->geometry().size() == before.size() + QSize(300, 200); }))
        << list->geometry().width() << "x" << list->geometry().height();
    EXPECT_EQ(list->geometry().topLeft(), before.topLeft());
    for (int column = 0; column < list->columnCount(); ++column)
        EXPECT_EQ(list->columnWidth(column), widths[column]);
    QPushButton* close = dialog.findChild<QPushButton*>();
    ASSERT_NE(close, nullptr);
    EXPECT_NEAR(close->geometry().center().x(), dialog.width() / 2, 2);
    EXPECT_GT(close->geometry().top(), list->geometry().bottom());
    EXPECT_LE(close->geometry().bottom(), dialog.height());
}

TEST_F(ConnectionList, SentAndQueuedAreWhatTheClientsReallyGotAndWhatWaits)
{
    connect();
    connect(4096);  // stops reading
    const CRingBuffer* stalledQueue = engine->GetClientList().back()->GetSendBuffer();
    const std::string block(1000, 'x');
    std::size_t total = 0;
    // Until the stalled client's connection takes no more and bytes wait for it.
    while (stalledQueue->count() == 0 && total < (8u << 20)) {
        deviceWrite(block);
        total += block.size();
        ASSERT_EQ(clientRead(*clients[0], block.size()), block);
    }
    ASSERT_GT(stalledQueue->count(), 0u);
    dialog.RefreshList();
    QTreeWidget* list = dialog.listControl();
    EXPECT_EQ(list->topLevelItem(0)->text(3), QString::number(total));
    EXPECT_EQ(list->topLevelItem(0)->text(4), QStringLiteral("0"));
    const qulonglong sent = list->topLevelItem(1)->text(3).toULongLong();
    const qulonglong queued = list->topLevelItem(1)->text(4).toULongLong();
    EXPECT_EQ(queued, stalledQueue->count());
    EXPECT_EQ(sent + queued, total);

    // More than 10000 bytes waiting drops it; its row keeps its port and says why it went.
    for (std::size_t more = 0; more < (8u << 20) && engine->GetClientList().size() == 2; more += block.size()) {
        deviceWrite(block);
        ASSERT_EQ(clientRead(*clients[0], block.size()), block);
    }
    ASSERT_EQ(engine->GetClientList().size(), 1u);
    dialog.RefreshList();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("stopped reading"));
    EXPECT_EQ(list->topLevelItem(1)->text(2), QString::number(ports[1]));
    EXPECT_GE(list->topLevelItem(1)->text(3).toULongLong(), sent);
}

TEST_F(ConnectionList, AClientThatFloodsThePortIsListedAsSuch)
{
    connect();
    clients[0]->sendAll(std::string(10000, 'F'));
    ASSERT_TRUE(pumpUntil([&] { return engine->GetClientList().empty(); }));
    dialog.RefreshList();
    ASSERT_EQ(dialog.listControl()->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.listControl()->topLevelItem(1)->text(1), QStringLiteral("flooded the port"));
}

TEST(ConnectionListFormat, ElapsedTimeIsDaysThenTwoDigitFields)
{
    const struct {
        std::time_t seconds;
        const char* text;
    } cases[] = {
        {0, "0 Days, 00:00:00"},       {307, "0 Days, 00:05:07"},       {90061, "1 Days, 01:01:01"},
        {86399, "0 Days, 23:59:59"},   {86400 * 400, "400 Days, 00:00:00"}, {-5, "0 Days, 00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CConnectionListDlg::formatElapsed(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

}  // namespace
}  // namespace tidewire::test
