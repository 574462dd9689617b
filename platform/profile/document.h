// An INI text held byte for byte: reads values the way the profile-string functions match them
// (section and key names without regard to case, names and values trimmed of blanks, one pair
// of matching quotes around a value removed, ';' lines are comments, the first match wins) and
// edits one key or section at a time, leaving every other byte of the text as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tidewire::profile {

class Document {
public:
    Document() = default;
    explicit Document(std::string_view text);

    // The whole text, as it would be written back.
    std::string text() const;

    std::vector<std::string> sectionNames() const;
    bool hasSection(std::string_view section) const;
    // The keys of a section in file order, each with its value (a line without '=' is a key with
    // an empty value). Empty when the section is missing.
    std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Replaces the key's line, or adds "key=value" after the section's last entry, or adds the
    // section at the end of the text. Names and values are written as given.
    void setValue(std::string_view section, std::string_view key, std::string_view value);
    void removeKey(std::string_view section, std::string_view key);
    void removeSection(std::string_view section);

private:
    struct Line {
        std::string raw;  // the line's bytes, its line ending included
    };
    struct SectionRange {
        std::size_t header;  // index of the "[name]" line
        std::size_t end;     // one past its last line (the next header or the end)
    };
    std::optional<SectionRange> findSection(std::string_view section) const;
    std::optional<std::size_t> findKey(const SectionRange& range, std::string_view key) const;
    std::string newline() const;

    std::vector<Line> m_lines;
};

// Trims blanks (space, tab, CR, LF, VT, FF) from both ends.
std::string_view trimBlanks(std::string_view text);
bool equalNoCase(std::string_view a, std::string_view b);

}  // namespace tidewire::profile
