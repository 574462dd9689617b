// Value text in both directions: query output, add data, and .reg export lines.
#include "tools/tidewire-reg/valuetext.h"

#include "platform/registry/registry.h"
#include "tools/tidewire-reg/toolerror.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace tidewire::reg {

namespace {

struct TypeEntry {
    DWORD type;
    const char* name;
};

const TypeEntry types[] = {
    {REG_NONE, "REG_NONE"},         {REG_SZ, "REG_SZ"},       {REG_EXPAND_SZ, "REG_EXPAND_SZ"},
    {REG_BINARY, "REG_BINARY"},     {REG_DWORD, "REG_DWORD"}, {REG_MULTI_SZ, "REG_MULTI_SZ"},
    {REG_QWORD, "REG_QWORD"},
};

// Query shows "0A0B" as the platform's reg does; .reg files hold "0a,0b".
std::string hexBytes(const std::string& data, const char* separator, const char* format)
{
    std::string text;
    char byte[3];
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::snprintf(byte, sizeof byte, format, static_cast<unsigned char>(data[i]));
        if (i > 0)
            text += separator;
        text += byte;
    }
    return text;
}

// The little-endian number in data, which must be exactly `size` bytes.
unsigned long long littleEndian(const std::string& data)
{
    unsigned long long number = 0;
    for (std::size_t i = data.size(); i-- > 0;)
        number = number << 8 | static_cast<unsigned char>(data[i]);
    return number;
}

std::string littleEndianBytes(unsigned long long number, std::size_t size)
{
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i, number >>= 8)
        bytes += static_cast<char>(number & 0xff);
    return bytes;
}

unsigned long long parseNumber(const std::string& text, unsigned long long max, DWORD type)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    const bool valid = !digits.empty() && digits.find_first_not_of(
                           hex ? "0123456789abcdefABCDEF" : "0123456789") == std::string::npos;
    errno = 0;
    const unsigned long long number = valid ? std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10) : 0;
    if (!valid || errno == ERANGE || number > max)
        throw ToolError("Invalid " + typeName(type) + " data \"" + text +
                        "\": give a number from 0 to " + std::to_string(max) + ", decimal or 0x hex");
    return number;
}

std::string parseHex(const std::string& text)
{
    if (text.size() % 2 != 0 ||
        text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw ToolError("Invalid REG_BINARY data \"" + text + "\": give an even number of hex digits");
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 2)
        bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return bytes;
}

std::string multiStringBytes(const std::string& text, const std::string& separator)
{
    std::string bytes;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = separator.empty() ? std::string::npos : text.find(separator, start);
        const std::string item = text.substr(start, end == std::string::npos ? end : end - start);
        if (item.empty())
            throw ToolError("Invalid REG_MULTI_SZ data \"" + text + "\": it holds an empty string");
        bytes += item + '\0';
        start = end == std::string::npos ? text.size() : end + separator.size();
    }
    return bytes + '\0';
}

std::string multiStringText(const std::string& data)
{
    std::string text;
    for (std::size_t start = 0; start < data.size();) {
        const std::size_t end = data.find('\0', start);
        const std::string item = data.substr(start, end == std::string::npos ? end : end - start);
        if (item.empty())
            break;  // the list's terminating empty string
        text += (text.empty() ? "" : "\\0") + item;
        start = end == std::string::npos ? data.size() : end + 1;
    }
    return text;
}

bool isControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

// `c` as `lead` and two hex digits.
std::string escapedByte(const char* lead, char c)
{
    char text[8];
    std::snprintf(text, sizeof text, "%s%02x", lead, static_cast<unsigned char>(c));
    return text;
}

// `text` in quotes, a backslash and a quote escaped by a backslash. With `controls`, a control
// character as \xHH too, which cannot be mistaken for the text's own backslash (written \\).
std::string quoted(const std::string& text, bool controls = false)
{
    std::string out = "\"";
    for (char c : text) {
        if (controls && isControl(c)) {
            out += escapedByte("\\x", c);
            continue;
        }
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// A REG_SZ that is one NUL-terminated line of text exports as a quoted string, which reads back
// to the same bytes; any other string data exports as hex(1) so that nothing is lost.
bool isPlainString(const std::string& data)
{
    return !data.empty() && data.back() == '\0' && data.find('\0') == data.size() - 1 &&
           data.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

std::string typeName(DWORD type)
{
    for (const TypeEntry& entry : types)
        if (entry.type == type)
            return entry.name;
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", type);
    return text;
}

DWORD parseTypeName(const std::string& name)
{
    for (const TypeEntry& entry : types)
        if (strcasecmp(entry.name, name.c_str()) == 0)
            return entry.type;
    throw ToolError("Invalid type \"" + name + "\": use REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, "
                    "REG_BINARY, REG_DWORD, REG_QWORD or REG_NONE");
}

std::string queryText(const Value& value)
{
    switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return value.data.substr(0, value.data.find('\0'));
    case REG_MULTI_SZ:
        return multiStringText(value.data);
    case REG_DWORD:
        if (value.data.size() == 4)
            return std::to_string(littleEndian(value.data));
        break;
    case REG_QWORD:
        if (value.data.size() == 8)
            return std::to_string(littleEndian(value.data));
        break;
    }
    return hexBytes(value.data, "", "%02X");
}

std::string parseData(DWORD type, const std::string& text, const std::string& separator)
{
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return text + '\0';
    case REG_MULTI_SZ:
        return multiStringBytes(text, separator);
    case REG_DWORD:
        return littleEndianBytes(text.empty() ? 0 : parseNumber(text, 0xffffffffull, type), 4);
    case REG_QWORD:
        return littleEndianBytes(text.empty() ? 0 : parseNumber(text, ~0ull, type), 8);
    default:
        return parseHex(text);
    }
}

std::string exportLine(const Value& value)
{
    const std::string name = value.name.empty() ? "@" : quoted(value.name, true);
    if (value.type == REG_SZ && isPlainString(value.data))
        return name + "=" + quoted(value.data.substr(0, value.data.size() - 1));
    if (value.type == REG_DWORD && value.data.size() == 4) {
        char number[16];
        std::snprintf(number, sizeof number, "%08llx", littleEndian(value.data));
        return name + "=dword:" + number;
    }
    const std::string bytes = hexBytes(value.data, ",", "%02x");
    if (value.type == REG_BINARY)
        return name + "=hex:" + bytes;
    char typeText[16];
    std::snprintf(typeText, sizeof typeText, "%x", value.type);
    return name + "=hex(" + typeText + "):" + bytes;
}

std::string exportKeyPath(const std::string& path)
{
    std::string out;
    for (char c : path)
        out += isControl(c) || c == '%' ? escapedByte("%", c) : std::string(1, c);
    return out;
}

}  // namespace tidewire::reg
