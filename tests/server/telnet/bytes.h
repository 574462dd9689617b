// Byte strings written as lists of numbers, the way the telnet tables spell commands.
#pragma once

#include <initializer_list>
#include <string>

namespace telnet {

inline std::string bytes(std::initializer_list<int> list)
{
    std::string out;
    for (int b : list)
        out += static_cast<char>(b);
    return out;
}

}  // namespace telnet
