// Reading and writing key-definition files.
#include "components/vt220/keymap.h"

#include "platform/base/filedescriptor.h"
#include "platform/profile/document.h"

#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tidewire::vt220 {

namespace {

std::optional<unsigned> parseCode(std::string_view text)
{
    text = profile::trimBlanks(text);
    if (text.empty() || text.size() > 2)
        return std::nullopt;
    unsigned code = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9' ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        code = code * 16 + static_cast<unsigned>(digit);
    }
    return code;
}

}  // namespace

KeyMap KeyMap::parse(const std::string& text, int* skipped)
{
    KeyMap map;
    int bad = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (profile::trimBlanks(line).empty() || line[0] == ';' || line[0] == '/')
            continue;
        std::size_t equals = line.find('=');
        std::optional<unsigned> code =
            equals == std::string::npos ? std::nullopt : parseCode(std::string_view(line).substr(0, equals));
        if (!code || !map.define(*code, line.substr(equals + 1)))
            ++bad;
    }
    if (skipped)
        *skipped = bad;
    return map;
}

KeyMap KeyMap::load(const std::string& path, int* skipped)
{
    if (skipped)
        *skipped = 0;
    // Only a regular file: a FIFO or a device named as keymap would block the terminal for good.
    const FileDescriptor file = openRegularFile(path, O_RDONLY);
    if (!file)
        return KeyMap();
    // A key-definition file is a few lines; a huge file is read only as far as it could matter.
    std::string bytes(0x100 * (kMaxKeyText + 8) * 4, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return KeyMap();
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return parse(bytes, skipped);
}

std::string KeyMap::text() const
{
    std::string out;
    char code[8];
    for (unsigned i = 0; i < m_keys.size(); ++i) {
        if (!m_keys[i])
            continue;
        std::snprintf(code, sizeof code, "%x=", i);
        out += code + *m_keys[i] + "\n";
    }
    return out;
}

bool KeyMap::save(const std::string& path) const
{
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::string bytes = text();
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return file.commit();
}

const std::optional<std::string>& KeyMap::definition(unsigned code) const
{
    static const std::optional<std::string> none;
    return code < m_keys.size() ? m_keys[code] : none;
}

bool KeyMap::define(unsigned code, std::string text)
{
    if (code >= m_keys.size() || text.size() > kMaxKeyText || text.find('\n') != std::string::npos)
        return false;
    m_keys[code] = std::move(text);
    return true;
}

bool KeyMap::empty() const
{
    for (const auto& key : m_keys)
        if (key)
            return false;
    return true;
}

}  // namespace tidewire::vt220
