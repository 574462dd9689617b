// Font choice: fixed-pitch families by pixel height, so cells are whole pixels. The families are
// free ones Debian ships (fonts-dejavu-core, fonts-liberation2), so every machine draws the same.
#include "components/vt220/vtfonts.h"

namespace tidewire::vt220 {

namespace {

QFont fixedFont(const char* family, int pixelHeight, bool bold = false, bool italic = false)
{
    QFont font(QString::fromLatin1(family));
    font.setStyleHint(QFont::TypeWriter, QFont::PreferMatch);
    font.setFixedPitch(true);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setItalic(italic);
    font.setKerning(false);
    return font;
}

}  // namespace

QFont terminalFont(FontFace face, FontSize size, const std::optional<FontSetting>& custom)
{
    switch (face) {
    case FontFace::IBM: return fixedFont(kIbmFamily, 16);
    case FontFace::ANSI: return fixedFont("Monospace", 15);
    case FontFace::TERMINAL: return fixedFont("Terminal", 14, true);
    case FontFace::CUSTOM:
        if (custom)
            return fixedFont(custom->face.c_str(), custom->height, custom->bold, custom->italic);
        return fixedFont("Courier", 17);
    case FontFace::DEC: break;
    }
    const int heights[] = {12, 15, 18};  // SMALL, MEDIUM, LARGE
    return fixedFont(kDecFamily, heights[static_cast<int>(size)]);
}

QFont printerFont(const std::optional<FontSetting>& setting)
{
    if (!setting)
        return fixedFont("Courier", 12);
    return fixedFont(setting->face.c_str(), setting->height, setting->bold, setting->italic);
}

bool applyFontNumber(VtConfig& config, int number)
{
    switch (number) {
    case 0: config.font = FontFace::DEC; break;
    case 1: config.font = FontFace::IBM; break;
    case 2: config.font = FontFace::ANSI; break;
    case 3: config.font = FontFace::TERMINAL; break;
    case 4: config.font = FontFace::CUSTOM; break;
    case 5: config.font = FontFace::DEC; config.fontSize = FontSize::SMALL; break;
    case 6: config.font = FontFace::DEC; config.fontSize = FontSize::LARGE; break;
    case 7: config.font = FontFace::DEC; config.fontSize = FontSize::MEDIUM; break;
    default: return false;
    }
    return true;
}

}  // namespace tidewire::vt220
