// The device log's writer on a real folder: every byte value with its time, rotation by size and
// by day, the count kept, and a folder that vanishes or a file size limit, with the loss logged.
#include "components/devicelog/logwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>

namespace tidewire::devicelog {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kDay = 86400LL * 1000000;
constexpr std::int64_t kNoon = 1766664000LL * 1000000;  // a midday, local days apart from the edges

class LogWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/tidewire-log-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(name));
        folder = name;
        ::setenv("TZ", "UTC", 1);  // days are local days
        ::tzset();
    }
    void TearDown() override { fs::remove_all(folder); }

    WriterOptions options(std::uint64_t maxSize = 10u << 20, bool daily = true, int keep = 30) const
    {
        return {folder, "COM1", maxSize, daily, keep};
    }
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec))
            names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Every record of every file, oldest file first; fails the test on any damage.
    std::vector<Record> records() const
    {
        std::vector<Record> all;
        for (const std::string& path : files()) {
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            ParsedLog parsed = parseLog(bytes);
            EXPECT_TRUE(parsed.damage.empty()) << path;
            all.insert(all.end(), parsed.records.begin(), parsed.records.end());
        }
        return all;
    }

    std::string folder;
};

TEST_F(LogWriterTest, EveryByteValueComesBackWithItsTime)
{
    {
        LogWriter writer(options());
        for (int b = 0; b < 256; ++b)
            writer.add(Kind::Device, kNoon + b, std::string(1, char(b)));
        writer.add(Kind::Event, kNoon + 300, "client 127.0.0.1:4000 connected");
    }
    const std::vector<Record> got = records();
    ASSERT_EQ(257u, got.size());
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(Kind::Device, got[b].kind);
        EXPECT_EQ(kNoon + b, got[b].micros);
        EXPECT_EQ(std::string(1, char(b)), got[b].payload);
    }
    EXPECT_EQ(Kind::Event, got[256].kind);
}

TEST_F(LogWriterTest, FilesRotateBySizeAndByDayAndOnlyTheNewestAreKept)
{
    struct Case {
        const char* name;
        std::uint64_t maxSize;
        bool daily;
        int keep;
        std::int64_t step;  // between records
        std::size_t files;
        std::size_t records;  // left in them
    };
    const Case cases[] = {
        {"one file", 1u << 20, true, 30, 1, 1, 40},
        {"by size", 1000, true, 30, 1, 5, 40},  // 8 records of 118 bytes after the header
        {"by day", 1u << 20, true, 30, kDay / 4, 11, 40},  // noon of day 0 to 06:00 of day 10
        {"days ignored", 1u << 20, false, 30, kDay / 4, 1, 40},
        {"three kept", 1000, true, 3, 1, 3, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            LogWriter writer(options(c.maxSize, c.daily, c.keep));
            for (int i = 0; i < 40; ++i) {
                writer.add(Kind::Device, kNoon + i * c.step, std::string(100, char('A' + i % 26)));
                writer.sync();  // one batch per record: the sizes are then exact
            }
        }
        EXPECT_EQ(c.files, files().size());
        for (const std::string& path : files())
            EXPECT_LE(fs::file_size(path), c.maxSize);
        const std::vector<Record> got = records();
        ASSERT_EQ(c.records, got.size());
        EXPECT_EQ(kNoon + 39 * c.step, got.back().micros);  // the newest are the ones kept
        fs::remove_all(folder);
        fs::create_directory(folder);
    }
}

// What could not be written is counted, the trouble told once, and the count logged first when
// writing works again.
void expectLossLoggedAfter(LogWriter& writer, const std::vector<Record>& got, std::size_t lostRecords)
{
    EXPECT_FALSE(writer.takeTrouble());  // told once only
    ASSERT_GE(got.size(), 2u);
    const Record& loss = got[got.size() - 2];
    EXPECT_EQ(Kind::Event, loss.kind);
    EXPECT_NE(loss.payload.find(" in " + std::to_string(lostRecords) + " records"), std::string::npos) << loss.payload;
    EXPECT_EQ("after", got.back().payload);
}

TEST_F(LogWriterTest, AVanishedFolderIsToldOnceAndTheLossLoggedWhenItIsBack)
{
    LogWriter writer(options());
    writer.add(Kind::Device, kNoon, "before");
    writer.sync();
    fs::remove_all(folder);
    for (int i = 0; i < 3; ++i) {
        writer.add(Kind::Device, kNoon + 1 + i, "while gone");
        writer.sync();
    }
    const auto trouble = writer.takeTrouble();
    ASSERT_TRUE(trouble);
    EXPECT_NE(trouble->find(folder), std::string::npos) << *trouble;
    fs::create_directory(folder);
    writer.add(Kind::Device, kNoon + 10, "after");
    writer.sync();
    expectLossLoggedAfter(writer, records(), 3);
}

TEST_F(LogWriterTest, AFileSizeLimitCutsNoRecordInTwoAndTheLossIsLogged)
{
    LogWriter writer(options());
    writer.add(Kind::Device, kNoon, "before");
    writer.sync();
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    for (int i = 0; i < 4; ++i)
        writer.add(Kind::Device, kNoon + 1 + i, std::string(5000, 'x'));  // each past the limit
    writer.sync();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(writer.takeTrouble());
    writer.add(Kind::Device, kNoon + 10, "after");
    writer.sync();
    const std::vector<Record> got = records();  // no damage: the cut record was taken back
    EXPECT_EQ("before", got.front().payload);
    expectLossLoggedAfter(writer, got, 4);
}

}  // namespace
}  // namespace tidewire::devicelog
