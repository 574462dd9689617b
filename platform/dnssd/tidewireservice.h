// The DNS-SD service a Tidewire server publishes and its clients browse for: the type, and the
// keys of its TXT strings ("com=COM1", "line=9600 8N1", "flow=none", "typing=all").
#pragma once

namespace tidewire::dnssd {

inline constexpr char kTidewireServiceType[] = "_tidewire._tcp";
inline constexpr char kTelnetServiceType[] = "_telnet._tcp";

inline constexpr char kComPortKey[] = "com";
inline constexpr char kLineKey[] = "line";
inline constexpr char kFlowKey[] = "flow";
inline constexpr char kTypingKey[] = "typing";

}  // namespace tidewire::dnssd
