// "KeyGuard" as stored in the real hive, each kind of value the client may find there: a number
// or a plain decimal text is taken, anything else is taken as on and said once in the status bar,
// and the exit stores the KeyGuard in effect as a number.
#include "tests/client/clientfixture.h"

#include "client/clientstrings.h"
#include "client/mainfrm.h"
#include "client/settings.h"
#include "platform/registry/registry.h"

#include <cstdint>
#include <cstring>

namespace tidewire::test {
namespace {

constexpr const char* kClientKey = "Software\\Brackenford Software Inc.\\BKVT100Client";

void storeKeyGuard(DWORD type, const std::string& data)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kClientKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "KeyGuard", 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                            static_cast<DWORD>(data.size())));
    RegCloseKey(key);
}

template <class Number>
std::string bytesOf(Number value)
{
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

QString notice(CBKVT100App& app)
{
    auto* frame = dynamic_cast<CMainFrame*>(app.frame());
    return frame ? frame->noticeText() : QString();
}

TEST_F(ClientTest, AKeyGuardValueThatIsNotANumberIsTakenAsOnSaidOnceAndStoredAsOne)
{
    struct Case {
        const char* name;
        DWORD type;
        std::string data;
        int keyGuard;   // what the view takes
        bool reported;  // said in the status bar
    };
    const Case cases[] = {
        {"DWORD 0", REG_DWORD, bytesOf<std::uint32_t>(0), 0, false},
        {"DWORD 1", REG_DWORD, bytesOf<std::uint32_t>(1), 1, false},
        {"DWORD 300", REG_DWORD, bytesOf<std::uint32_t>(300), 300, false},
        {"SZ 0", REG_SZ, "0", 0, false},
        {"SZ blanks and 0", REG_SZ, "  0", 0, false},
        {"SZ -2", REG_SZ, "-2", -2, false},
        {"SZ abc", REG_SZ, "abc", 1, true},
        {"SZ empty", REG_SZ, "", 1, true},
        {"SZ 0abc", REG_SZ, "0abc", 1, true},
        {"SZ 2^32", REG_SZ, "4294967296", 1, true},
        {"SZ -2^31-1", REG_SZ, "-2147483649", 1, true},
        {"BINARY 0", REG_BINARY, std::string(4, '\0'), 1, true},
        {"NONE", REG_NONE, "", 1, true},
        {"MULTI_SZ 0", REG_MULTI_SZ, std::string("0\0\0", 3), 1, true},
        {"EXPAND_SZ 0", REG_EXPAND_SZ, "0", 1, true},
        {"QWORD 2^32", REG_QWORD, bytesOf<std::uint64_t>(std::uint64_t {1} << 32), 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeKeyGuard(c.type, c.data);
        ASSERT_TRUE(startClient());
        EXPECT_EQ(view()->GetKeyGuard(), c.keyGuard);
        EXPECT_EQ(checked(ID_KEYGUARD_OFF), c.keyGuard == 0);
        const QString said = notice(*m_app);
        EXPECT_EQ(said.contains(QStringLiteral("KeyGuard is on")), c.reported) << said.toStdString();
        stopClient();

        // The exit stores what was in effect, as a number: a bad value becomes 1, never 0.
        const std::optional<SettingValue> stored = ReadSettingValue(clientSettingNames().keyGuard.get());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->type, REG_DWORD);
        EXPECT_EQ(stored->text, std::to_string(c.keyGuard));
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(ClientTest, AMissingKeyGuardIsOnAndSaysNothing)
{
    ASSERT_TRUE(startClient());
    EXPECT_EQ(view()->GetKeyGuard(), 1);
    EXPECT_FALSE(notice(*m_app).contains(QStringLiteral("KeyGuard is on")));
}

}  // namespace
}  // namespace tidewire::test
