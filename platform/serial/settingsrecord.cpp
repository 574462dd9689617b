// The port settings file's 18-byte record.
#include "platform/serial/settingsrecord.h"

namespace tidewire {
namespace {

constexpr std::array<DWORD, 6> kWideRates {115200, 128000, 230400, 256000, 460800, 921600};

WORD low16(DWORD value)
{
    return static_cast<WORD>(value & 0xFFFF);
}

// Byte and word writes and reads in the record's order.
class Cursor {
public:
    explicit Cursor(BYTE* bytes) : m_at(bytes) {}
    void put(BYTE value) { *m_at++ = value; }
    void put(DWORD value)
    {
        put(static_cast<BYTE>(value & 0xFF));
        put(static_cast<BYTE>((value >> 8) & 0xFF));
    }
    BYTE byte() { return *m_at++; }
    WORD word()
    {
        const BYTE low = byte();
        return static_cast<WORD>(low | (byte() << 8));
    }

private:
    BYTE* m_at;
};

}  // namespace

SettingsRecordBytes encodeSettingsRecord(const SettingsRecord& r)
{
    SettingsRecordBytes bytes {};
    Cursor out(bytes.data());
    out.put(r.portIndex);
    out.put(DWORD {low16(r.baudRate)});
    out.put(r.dataBits);
    out.put(r.parity);
    out.put(r.stopBits);
    for (const DWORD word : {r.flowControl, r.receiveQueueSize, r.transmitQueueSize, r.reservedTime,
                             r.writeTimeout, r.readTimeout})
        out.put(DWORD {low16(word)});
    return bytes;
}

SettingsRecord decodeSettingsRecord(const SettingsRecordBytes& bytes)
{
    SettingsRecordBytes copy = bytes;
    Cursor in(copy.data());
    SettingsRecord r;
    r.portIndex = in.byte();
    r.baudRate = widenBaudRate(in.word());
    r.dataBits = in.byte();
    r.parity = in.byte();
    r.stopBits = in.byte();
    r.flowControl = in.word();
    r.receiveQueueSize = in.word();
    r.transmitQueueSize = in.word();
    r.reservedTime = in.word();
    r.writeTimeout = in.word();
    r.readTimeout = in.word();
    return r;
}

DWORD widenBaudRate(WORD stored)
{
    for (const DWORD wide : kWideRates)
        if (stored == low16(wide))
            return wide;
    return stored;
}

bool recordHoldsBaudRate(DWORD rate)
{
    return rate != 0 && widenBaudRate(low16(rate)) == rate;
}

}  // namespace tidewire
