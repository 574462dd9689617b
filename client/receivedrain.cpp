// One bounded round of the receive drain.
#include "client/receivedrain.h"

#include "client/bytearrayvariant.h"

#include <algorithm>
#include <iterator>

std::size_t drainReceiveRound(tidewire::host::CSkt& socket, const std::function<void(const std::string&)>& write,
                              const std::function<bool()>& keepGoing)
{
    const auto deadline = std::chrono::steady_clock::now() + kRoundTime;
    std::size_t total = 0;
    while (keepGoing() && total < kRoundBytes && std::chrono::steady_clock::now() < deadline) {
        const SHORT count = socket.GetReceiveCount();
        if (count < 1)
            break;
        ByteArrayVariant buffer(static_cast<ULONG>(count) + 1);
        if (!buffer.valid())
            break;
        socket.SetReceiveLen(count);
        const LONG read = std::clamp<LONG>(socket.ReceiveB(buffer.get()), 0, count);
        if (read == 0)
            break;  // a failed read reports itself through OnError; asking again would spin
        total += static_cast<std::size_t>(read);
        // Only what was read, and every 0x00 dropped rather than ending the text there: a foreign
        // server may send 0x00, and the rest of the read would be lost.
        std::string text;
        text.reserve(static_cast<std::size_t>(read));
        std::copy_if(buffer.data(), buffer.data() + read, std::back_inserter(text), [](char byte) { return byte != '\0'; });
        if (!text.empty())
            write(text);
    }
    return total;
}
