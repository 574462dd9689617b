// The INI text kept line by line; lookups parse each line as they go, edits touch one line.
#include "platform/profile/document.h"

#include <cctype>

namespace tidewire::profile {

namespace {

enum class LineKind { Blank, Comment, Header, Entry };

struct ParsedLine {
    LineKind kind = LineKind::Blank;
    std::string_view name;   // section name or key
    std::string_view value;  // entry value, quotes removed
};

std::string_view withoutLineEnding(std::string_view raw)
{
    while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r'))
        raw.remove_suffix(1);
    return raw;
}

std::string_view unquoted(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

ParsedLine parse(std::string_view raw)
{
    std::string_view text = trimBlanks(raw);
    ParsedLine line;
    if (text.empty())
        return line;
    if (text.front() == ';') {
        line.kind = LineKind::Comment;
        return line;
    }
    if (text.front() == '[') {
        line.kind = LineKind::Header;
        std::string_view inner = text.substr(1);
        inner = inner.substr(0, inner.find(']'));
        line.name = trimBlanks(inner);
        return line;
    }
    line.kind = LineKind::Entry;
    std::size_t equals = text.find('=');
    line.name = trimBlanks(text.substr(0, equals));
    if (equals != std::string_view::npos)
        line.value = unquoted(trimBlanks(text.substr(equals + 1)));
    return line;
}

}  // namespace

std::string_view trimBlanks(std::string_view text)
{
    const char* blanks = " \t\r\n\v\f";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

Document::Document(std::string_view text)
{
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        m_lines.push_back({std::string(text.substr(0, length))});
        text.remove_prefix(length);
    }
}

std::string Document::text() const
{
    std::string out;
    for (const Line& line : m_lines)
        out += line.raw;
    return out;
}

std::vector<std::string> Document::sectionNames() const
{
    std::vector<std::string> names;
    for (const Line& line : m_lines) {
        ParsedLine parsed = parse(line.raw);
        if (parsed.kind != LineKind::Header)
            continue;
        bool seen = false;
        for (const std::string& name : names)
            seen = seen || equalNoCase(name, parsed.name);
        if (!seen)
            names.emplace_back(parsed.name);
    }
    return names;
}

bool Document::hasSection(std::string_view section) const
{
    return findSection(section).has_value();
}

std::vector<std::pair<std::string, std::string>> Document::entries(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> out;
    std::optional<SectionRange> range = findSection(section);
    if (!range)
        return out;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        ParsedLine parsed = parse(m_lines[i].raw);
        if (parsed.kind == LineKind::Entry)
            out.emplace_back(std::string(parsed.name), std::string(parsed.value));
    }
    return out;
}

std::optional<std::string> Document::value(std::string_view section, std::string_view key) const
{
    std::optional<SectionRange> range = findSection(section);
    if (!range)
        return std::nullopt;
    std::optional<std::size_t> index = findKey(*range, key);
    if (!index)
        return std::nullopt;
    return std::string(parse(m_lines[*index].raw).value);
}

void Document::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string nl = newline();
    std::optional<SectionRange> range = findSection(section);
    if (!range) {
        if (!m_lines.empty() && m_lines.back().raw.back() != '\n')
            m_lines.back().raw += nl;
        m_lines.push_back({"[" + std::string(section) + "]" + nl});
        m_lines.push_back({std::string(key) + "=" + std::string(value) + nl});
        return;
    }
    if (std::optional<std::size_t> index = findKey(*range, key)) {
        std::string& raw = m_lines[*index].raw;
        std::string_view body = withoutLineEnding(raw);
        std::string ending = raw.substr(body.size());
        std::size_t equals = body.find('=');
        std::string head = equals == std::string_view::npos ? std::string(body) + "="
                                                            : std::string(body.substr(0, equals + 1));
        raw = head + std::string(value) + (ending.empty() ? nl : ending);
        return;
    }
    std::size_t last = range->header;
    for (std::size_t i = range->header + 1; i < range->end; ++i)
        if (parse(m_lines[i].raw).kind != LineKind::Blank)
            last = i;
    if (m_lines[last].raw.back() != '\n')
        m_lines[last].raw += nl;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(last + 1),
                   {std::string(key) + "=" + std::string(value) + nl});
}

void Document::removeKey(std::string_view section, std::string_view key)
{
    std::optional<SectionRange> range = findSection(section);
    if (!range)
        return;
    if (std::optional<std::size_t> index = findKey(*range, key))
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*index));
}

void Document::removeSection(std::string_view section)
{
    std::optional<SectionRange> range = findSection(section);
    if (!range)
        return;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(range->header),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(range->end));
}

std::optional<Document::SectionRange> Document::findSection(std::string_view section) const
{
    std::string_view wanted = trimBlanks(section);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        ParsedLine parsed = parse(m_lines[i].raw);
        if (parsed.kind != LineKind::Header || !equalNoCase(parsed.name, wanted))
            continue;
        std::size_t end = i + 1;
        while (end < m_lines.size() && parse(m_lines[end].raw).kind != LineKind::Header)
            ++end;
        return SectionRange {i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> Document::findKey(const SectionRange& range, std::string_view key) const
{
    std::string_view wanted = trimBlanks(key);
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        ParsedLine parsed = parse(m_lines[i].raw);
        if (parsed.kind == LineKind::Entry && equalNoCase(parsed.name, wanted))
            return i;
    }
    return std::nullopt;
}

std::string Document::newline() const
{
    for (const Line& line : m_lines)
        if (line.raw.back() == '\n')
            return line.raw.size() >= 2 && line.raw[line.raw.size() - 2] == '\r' ? "\r\n" : "\n";
    return "\r\n";
}

}  // namespace tidewire::profile
