// "Save Screen As..." and "Save History As..." in the real client against the real server and a pty
// device: the files hold the terminal's lines in UTF-8 in either encoding, the history's before
// the screen's; a path that cannot be written gives a box with its reason and leaves nothing.
#include "tests/client/clientfixture.h"

#include "client/clientstrings.h"
#include "client/savetext.h"
#include "components/host/screencells.h"
#include "platform/framework/filedialog.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <csignal>
#include <sys/resource.h>

namespace tidewire::test {
namespace {

std::string fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<unreadable>";
}

std::string lines(const QStringList& rows) { return (rows.join('\n') + '\n').toStdString(); }

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

class SaveTextTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        m_previousDialog = setSaveFilePresenter([this](const SaveFileRequest& request) {
            requests.push_back(request);
            return answer;
        });
        folder = QString::fromStdString(prefix.file("saved"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override
    {
        setSaveFilePresenter(m_previousDialog);
        ClientTest::TearDown();
    }
    int terminalRows() const
    {
        const auto cells = host::decodeScreenCells(view()->GetTerminal()->ScreenCells());
        return cells ? cells->rows() : 0;
    }

    QString answer;  // the file name the dialog gives
    std::vector<SaveFileRequest> requests;
    QString folder;

private:
    SaveFilePresenter m_previousDialog;
};

TEST_F(SaveTextTest, FilesHoldTheHistoryAndTheScreenAsUtf8InEitherEncoding)
{
    struct Case {
        const char* name;
        bool utf8;
        const char* deviceLine;  // the last line the device writes
        const char* shown;       // as UTF-8
    };
    const Case cases[] {
        // DEC Supplemental (é, ß, ¿) in GR, then DEC special graphics designated into G0.
        {"dec", false, "caf\xE9 Stra\xDF" "e \xBF" "ok? \x1B(0lqqk x\x1B(B end  ",
         "caf\u00E9 Stra\u00DFe \u00BFok? \u250C\u2500\u2500\u2510 \u2502 end"},
        // A status bullet, box drawing, CJK wide characters and a combining acute accent.
        {"utf-8", true, "\xE2\x97\x8F ok \xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 \xE6\xBC\xA2\xE5\xAD\x97|e\xCC\x81 end",
         "\u25CF ok \u250C\u2500\u2510 \u6F22\u5B57|e\u0301 end"},
    };
    startServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(startClient());  // a fresh terminal: an empty history
        connectTo("127.0.0.1");
        command(c.utf8 ? ID_ENCODING_UTF8 : ID_ENCODING_DEC);
        ASSERT_EQ(view()->GetTerminal()->GetUtf8(), c.utf8);

        // The client's own "Trying..." erased, then more lines than the screen has rows, so the
        // first ones are in the history.
        QStringList written;
        std::string stream = "\x1B[H\x1B[2J";
        for (int n = 0; n < 40; ++n) {
            written << QStringLiteral("line %1").arg(n);
            stream += "line " + std::to_string(n) + "\r\n";
        }
        written << QString::fromUtf8(c.shown);
        com1.deviceWrite(stream + c.deviceLine);
        ASSERT_TRUE(waitForScreen(QString::fromUtf8(c.shown))) << screenText().toStdString();
        const int rows = terminalRows();
        ASSERT_GT(rows, 0);
        ASSERT_LT(rows, written.size());

        answer = folder + QStringLiteral("/%1-screen.txt").arg(c.name);
        command(ID_FILE_SAVE_SCREEN);
        EXPECT_EQ(fileText(answer), lines(written.mid(written.size() - rows)));
        EXPECT_EQ(fileText(answer), lines({screenText()})) << "the file is what a copy of the screen gives";
        answer = folder + QStringLiteral("/%1-history.txt").arg(c.name);
        command(ID_FILE_SAVE_HISTORY);
        EXPECT_EQ(fileText(answer), lines(written));

        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].caption, "Save Screen As");
        EXPECT_EQ(requests[1].caption, "Save History As");
        EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
        requests.clear();
        stopClient();
    }
}

TEST_F(SaveTextTest, CancellingTheDialogWritesNothing)
{
    ASSERT_TRUE(startClient());
    EXPECT_TRUE(enabled(ID_FILE_SAVE_SCREEN));
    EXPECT_TRUE(enabled(ID_FILE_SAVE_HISTORY));
    answer.clear();
    command(ID_FILE_SAVE_SCREEN);
    command(ID_FILE_SAVE_HISTORY);
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_TRUE(folderEntries(folder).isEmpty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SaveTextTest, APathThatCannotBeWrittenGivesItsReasonAndLeavesNothing)
{
    ASSERT_TRUE(startClient());
    QFile plain(folder + "/plain");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("kept\n");
    plain.close();
    ASSERT_TRUE(QDir().mkpath(folder + "/a folder"));
    const QStringList before = folderEntries(folder);
    struct Case {
        QString path;
        const char* reason;
    };
    for (const Case& c : {Case {folder + "/missing/screen.txt", "cannot create a temporary file: No such file or directory"},
                          Case {folder + "/plain/screen.txt", "cannot create a temporary file: Not a directory"},
                          Case {folder + "/a folder", "cannot replace: Is a directory"}}) {
        SCOPED_TRACE(c.reason);
        boxes.clear();
        answer = c.path;
        command(ID_FILE_SAVE_SCREEN);
        ASSERT_EQ(boxes.size(), 1u);
        const QString name = c.path.section('/', -1);
        EXPECT_EQ(boxes[0].text, QStringLiteral("Error: Unable to save the screen: %1 (%2): %3").arg(name, c.path, c.reason));
        EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONERROR);
        EXPECT_EQ(folderEntries(folder), before);
        EXPECT_EQ(fileText(folder + "/plain"), "kept\n");
    }
}

// A write that fails half-way (the file size limit, as a full disk would) keeps the old file whole.
TEST(SaveText, AWriteFailingHalfWayKeepsTheOldFileAndLeavesNoPart)
{
    TempPrefix prefix;
    const QString folder = QString::fromStdString(prefix.file("saved"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/history.txt";
    ASSERT_FALSE(saveText(path, QStringLiteral("old")).has_value());
    ASSERT_EQ(fileText(path), "old\n");

    const QString big(200000, QLatin1Char('x'));
    rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit saved = limit;
    limit.rlim_cur = 4096;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const std::optional<QString> reason = saveText(path, big);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    ASSERT_TRUE(reason.has_value());
    EXPECT_EQ(*reason, QStringLiteral("history.txt (%1): cannot write: File too large").arg(path));
    EXPECT_EQ(fileText(path), "old\n");
    EXPECT_EQ(folderEntries(folder), QStringList {"history.txt"});
}

}  // namespace
}  // namespace tidewire::test
