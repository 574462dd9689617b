// What the server announces for each state it can be in.
#include "server/announce/serverannouncement.h"

#include <gtest/gtest.h>

namespace {

using tidewire::dnssd::ServiceRecord;

const std::vector<std::string> kTxt {"com=COM2", "line=115200 8N1", "flow=rtscts", "typing=listed"};

AnnouncedServer server(bool listening, UINT rawPort, UINT telnetPort)
{
    return {listening, rawPort, telnetPort, "COM2", "115200 8N1", flowControlWord(1), "listed"};
}

struct Case {
    const char* what;
    AnnouncedServer server;
    std::vector<ServiceRecord> expected;
};

TEST(ServerAnnouncement, RecordsFollowTheListenerAndTheDoor)
{
    const Case cases[] = {
        {"not listening: nothing, the door's state aside", server(false, 5023, 2217), {}},
        {"the raw port alone", server(true, 5023, 0), {{"_tidewire._tcp", 5023, kTxt}}},
        {"a port of its own and the door",
         server(true, 5024, 2217),
         {{"_tidewire._tcp", 5024, kTxt}, {"_telnet._tcp", 2217, kTxt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, announcedServices(c.server));
    }
}

TEST(ServerAnnouncement, FlowWordsAndTheName)
{
    EXPECT_EQ("none", flowControlWord(0).toStdString());
    EXPECT_EQ("rtscts", flowControlWord(1).toStdString());
    EXPECT_EQ("xonxoff", flowControlWord(2).toStdString());
    EXPECT_EQ("none", flowControlWord(7).toStdString());
    EXPECT_EQ("Tidewire COM2 on bench", announcedName(server(true, 5023, 0), "bench"));
}

}  // namespace
