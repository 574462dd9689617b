// The answerback text's escapes: ^X for a control character, \ooo for any byte, ^^ and \\.
#include "components/vt220/emulator/terminal.h"

#include "components/vt220/emulator/screen.h"

namespace tidewire::vt {

namespace {

bool isOctal(char c) { return c >= '0' && c <= '7'; }

}  // namespace

std::string decodeAnswerback(std::string_view text, Encoding encoding) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        std::size_t rest = text.size() - i - 1;
        if (c == '^' && rest >= 1) {
            char next = text[i + 1];
            if (next >= 'a' && next <= 'z') next = char(next - 32);
            if (next == '^') {
                out += '^';
                ++i;
                continue;
            }
            if (next >= 64 && next <= 95) {
                out += char(next - 64);
                ++i;
                continue;
            }
        } else if (c == '\\' && rest >= 1 && text[i + 1] == '\\') {
            out += '\\';
            ++i;
            continue;
        } else if (c == '\\' && rest >= 3 && isOctal(text[i + 1]) && isOctal(text[i + 2]) && isOctal(text[i + 3])) {
            int value = (text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0');
            if (value <= 0xFF) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        if (encoding == Encoding::Utf8) {
            appendUtf8(out, static_cast<unsigned char>(c));
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace tidewire::vt
