// The terminal's fonts resolve to the free families they name, installed with the project's
// packages, rather than to whatever fallback the machine happens to have.
#include "components/vt220/vtfonts.h"

#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

using namespace tidewire::vt220;

struct FontCase {
    const char* name;
    FontFace face;
    FontSize size;
    const char* family;
    int pixelHeight;
};

TEST(TerminalFonts, ResolveToTheFreeFamiliesTheyName)
{
    const FontCase cases[] = {
        {"DEC small", FontFace::DEC, FontSize::SMALL, "DejaVu Sans Mono", 12},
        {"DEC medium", FontFace::DEC, FontSize::MEDIUM, "DejaVu Sans Mono", 15},
        {"DEC large", FontFace::DEC, FontSize::LARGE, "DejaVu Sans Mono", 18},
        {"IBM", FontFace::IBM, FontSize::LARGE, "Liberation Mono", 16},
    };
    for (const FontCase& c : cases) {
        const QFont font = terminalFont(c.face, c.size, std::nullopt);
        EXPECT_EQ(font.family().toStdString(), c.family) << c.name;
        // Installed, so drawn in that family and not in a look-alike chosen by fontconfig.
        const QFontInfo info(font);
        EXPECT_EQ(info.family().toStdString(), c.family) << c.name;
        EXPECT_TRUE(info.fixedPitch()) << c.name;
        EXPECT_EQ(info.pixelSize(), c.pixelHeight) << c.name;
    }
}

}  // namespace
