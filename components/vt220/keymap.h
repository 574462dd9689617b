// Key-definition files: lines "code=text" with the key code in hexadecimal (below 100 hex) and
// the text it sends (up to 80 characters); lines starting with ';' or '/' are comments. Lines
// that break these rules are skipped. Written back as one "%x=%s" line per defined code.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace tidewire::vt220 {

inline constexpr std::size_t kMaxKeyText = 80;

class KeyMap {
public:
    // The definitions of the file; an unreadable file gives an empty map and `skipped` counts
    // the bad lines.
    static KeyMap load(const std::string& path, int* skipped = nullptr);
    static KeyMap parse(const std::string& text, int* skipped = nullptr);
    std::string text() const;
    bool save(const std::string& path) const;

    const std::optional<std::string>& definition(unsigned code) const;
    // False for a code of 100 hex or more or a text longer than 80 characters.
    bool define(unsigned code, std::string text);
    bool empty() const;

private:
    std::array<std::optional<std::string>, 0x100> m_keys;
};

}  // namespace tidewire::vt220
