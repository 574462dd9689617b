// Builds one cycle of the chosen pattern and repeats it.
#include "tools/tidewire-devsim/pattern.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace devsim {

Pattern::Pattern(const std::string& name)
{
    if (name == "seq") {
        for (int b = 1; b <= 255; ++b)
            m_cycle += static_cast<char>(b);
        return;
    }
    const std::string path = name.substr(5);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read pattern file " + path + ": " + std::strerror(errno));
    std::ostringstream contents;
    contents << in.rdbuf();
    m_cycle = contents.str();
    if (m_cycle.empty())
        throw std::runtime_error("pattern file " + path + " is empty");
}

void Pattern::fill(std::uint64_t offset, char* out, std::size_t size) const
{
    std::size_t at = static_cast<std::size_t>(offset % m_cycle.size());
    while (size > 0) {
        const std::size_t run = std::min(size, m_cycle.size() - at);
        std::memcpy(out, m_cycle.data() + at, run);
        out += run;
        size -= run;
        at = 0;
    }
}

}  // namespace devsim
