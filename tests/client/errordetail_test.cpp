// A failed connect's box keeps its fixed text and says where it went and why in its detail.
#include "tests/client/clientfixture.h"

#include "client/clientstrings.h"
#include "client/settings.h"

namespace tidewire::test {
namespace {

TEST_F(ClientTest, AFailedConnectSaysWhereAndWhyInTheBoxDetail)
{
    struct Case {
        const char* address;
        const char* text;
        const char* detailStart;  // then the system's reason, when not the whole detail
        bool reasonFollows;
    };
    const Case cases[] = {
        {"127.0.0.1", "Error: Unable to connect.", "127.0.0.1:5023: Connection refused", false},
        {"no-such-host.invalid", "Error: Remote host address not defined.", "\"no-such-host.invalid\": ", true},
        {"", "Error: Remote host address not defined.", "\"\": no name given", false},
    };
    ASSERT_TRUE(startClient());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        boxes.clear();
        WriteStringSetting(clientSettingNames().ipAddress.get(), c.address);
        command(ID_FILE_CONNECT);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.front().text, c.text);
        const QString detail = boxes.front().detail;
        const QString start = QString::fromLatin1(c.detailStart);
        if (c.reasonFollows) {
            EXPECT_TRUE(detail.startsWith(start)) << detail.toStdString();
            EXPECT_GT(detail.size(), start.size()) << detail.toStdString();
        } else {
            EXPECT_EQ(detail, start);
        }
        EXPECT_FALSE(view()->IsConnected());
    }
}

}  // namespace
}  // namespace tidewire::test
