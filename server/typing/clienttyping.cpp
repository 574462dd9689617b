// A client's typing: the watcher's filter and the list's text.
#include "server/typing/clienttyping.h"

#include "server/serial/serialportfile.h"

#include <algorithm>
#include <array>

namespace {
constexpr BYTE kRedrawRequest = 0x17;
}

QString typesText(const ClientTyping& typing)
{
    if (typing.mayType())
        return QStringLiteral("yes");
    return typing.typed > 0 ? QStringLiteral("0x17 only") : QStringLiteral("no");
}

void writeTyped(ClientTyping& typing, CSerialPortFile& port, const BYTE* block, DWORD length)
{
    if (typing.mayType()) {
        port.Write(block, length);
        typing.typed += length;
        return;
    }
    // Only 0x17 passes, so what passes is written from a run of 0x17 and the block is never copied.
    static constexpr auto kRun = [] {
        std::array<BYTE, 64> run {};
        run.fill(kRedrawRequest);
        return run;
    }();
    auto left = static_cast<DWORD>(std::count(block, block + length, kRedrawRequest));
    while (left > 0) {
        const DWORD piece = std::min<DWORD>(left, kRun.size());
        port.Write(kRun.data(), piece);
        typing.typed += piece;
        left -= piece;
    }
}
