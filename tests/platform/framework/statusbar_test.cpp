// The status bar's lock indicator panes: their accessible names say the lock and its state, so a
// blank pane is not read out as "CAP".
#include "platform/framework/frames.h"
#include "platform/framework/statusbar.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusBar, LockPanesAreNamedByLockAndState)
{
    struct Case {
        UINT id;
        bool on;
        const char* name;
    };
    for (const Case& c : {Case {ID_INDICATOR_CAPS, true, "Caps Lock on"}, Case {ID_INDICATOR_CAPS, false, "Caps Lock off"},
                          Case {ID_INDICATOR_NUM, true, "Num Lock on"}, Case {ID_INDICATOR_NUM, false, "Num Lock off"},
                          Case {ID_INDICATOR_SCRL, true, "Scroll Lock on"},
                          Case {ID_INDICATOR_SCRL, false, "Scroll Lock off"}, Case {0, true, ""}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tidewire::lockIndicatorName(c.id, c.on), QString::fromLatin1(c.name));
    }
}

TEST(StatusBar, BlankPanesSayTheirLockIsOff)
{
    CStatusBar bar;
    ASSERT_TRUE(bar.SetIndicators({0, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}));
    // Offscreen no lock is on.
    for (const auto& [id, name] : {std::pair {ID_INDICATOR_CAPS, "Caps Lock off"}, std::pair {ID_INDICATOR_NUM, "Num Lock off"},
                                   std::pair {ID_INDICATOR_SCRL, "Scroll Lock off"}}) {
        EXPECT_EQ(bar.indicatorText(id), QString());
        EXPECT_EQ(bar.indicatorAccessibleName(id), QString::fromLatin1(name));
    }
}

}  // namespace
