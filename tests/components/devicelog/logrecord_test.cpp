// The device log's records: round trip, damage found and passed over, any input survived.
#include "components/devicelog/logrecord.h"

#include <gtest/gtest.h>

#include <random>

namespace tidewire::devicelog {
namespace {

std::string sampleFile()
{
    std::string file(kFileMagic);
    appendRecord(file, Kind::Event, 1, "server started");
    appendRecord(file, Kind::Device, 2, std::string("a\0b\x1e\xff", 5));
    appendRecord(file, Kind::Typed, 3, "127.0.0.1 4000\nls\r");
    return file;
}

TEST(LogRecord, RecordsComeBackAsWritten)
{
    const ParsedLog parsed = parseLog(sampleFile());
    ASSERT_TRUE(parsed.damage.empty());
    ASSERT_EQ(3u, parsed.records.size());
    EXPECT_EQ(Kind::Device, parsed.records[1].kind);
    EXPECT_EQ(2, parsed.records[1].micros);
    EXPECT_EQ(std::string("a\0b\x1e\xff", 5), parsed.records[1].payload);
    EXPECT_EQ("127.0.0.1 4000\nls\r", parsed.records[2].payload);
}

TEST(LogRecord, DamageIsReportedWhereItIsAndTheRestIsRead)
{
    const std::string good = sampleFile();
    const std::size_t second = kFileMagic.size() + kRecordOverhead + 14;  // after "server started"
    struct Case {
        const char* name;
        std::string file;
        std::size_t records;
        std::size_t damageAt;
        const char* what;
    };
    std::string flipped = good;
    flipped[second + 15] ^= 0x40;  // a payload byte of the device record
    std::string noHeader = good.substr(kFileMagic.size());
    const Case cases[] = {
        {"payload flipped", flipped, 2, second, "check failed"},
        {"truncated", good.substr(0, good.size() - 3), 2, good.size() - (kRecordOverhead + 18), "truncated record"},
        {"garbage between", good.substr(0, second) + "xyz" + good.substr(second), 3, second, "not a record"},
        {"no header", noHeader, 3, 0, "not a device log (no TWLOG1 header)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedLog parsed = parseLog(c.file);
        EXPECT_EQ(c.records, parsed.records.size());
        ASSERT_FALSE(parsed.damage.empty());
        EXPECT_EQ(c.damageAt, parsed.damage[0].first);
        EXPECT_EQ(c.what, parsed.damage[0].what);
    }
}

// A brief fuzz: random cuts, flips and splices of a real file never crash the reader, and every
// record it returns is one that was written, in order.
TEST(LogRecord, AnyDamageIsSurvived)
{
    std::string file(kFileMagic);
    for (int i = 0; i < 50; ++i)
        appendRecord(file, i % 3 ? Kind::Device : Kind::Event, i, std::string(std::size_t(i * 3), char('a' + i % 26)));
    std::mt19937 random(19);
    for (int round = 0; round < 2000; ++round) {
        std::string damaged = file;
        for (int edits = 1 + int(random() % 4); edits > 0; --edits) {
            const std::size_t at = random() % damaged.size();
            switch (random() % 3) {
            case 0: damaged[at] = char(random()); break;
            case 1: damaged.erase(at, random() % 40); break;
            default: damaged.insert(at, std::string(random() % 20, char(random()))); break;
            }
            if (damaged.empty())
                damaged = "x";
        }
        const ParsedLog parsed = parseLog(damaged);
        std::int64_t last = -1;
        for (const Record& r : parsed.records) {
            ASSERT_GT(r.micros, last);  // in file order, none twice
            ASSERT_LT(r.micros, 50);
            ASSERT_EQ(std::string(std::size_t(r.micros * 3), char('a' + r.micros % 26)), r.payload);
            last = r.micros;
        }
    }
}

}  // namespace
}  // namespace tidewire::devicelog
