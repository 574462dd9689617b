// The terminal's five fonts (DEC in three sizes, IBM, ANSI, TERMINAL, CUSTOM) as Qt fonts, and
// the font numbers of VtFont: 0 DEC at the configured size, 1 IBM, 2 ANSI, 3 TERMINAL,
// 4 CUSTOM, 5 DEC small, 6 DEC large, 7 DEC medium.
#pragma once

#include "components/vt220/vtconfig.h"

#include <QFont>

namespace tidewire::vt220 {

inline constexpr int kFontNumbers = 8;
// The families of the DEC font and of the IBM font.
inline constexpr const char* kDecFamily = "DejaVu Sans Mono";
inline constexpr const char* kIbmFamily = "Liberation Mono";

QFont terminalFont(FontFace face, FontSize size, const std::optional<FontSetting>& custom);
QFont printerFont(const std::optional<FontSetting>& setting);

// Applies font number 0..7 to the configuration; false (nothing changed) for other numbers.
bool applyFontNumber(VtConfig& config, int number);

}  // namespace tidewire::vt220
