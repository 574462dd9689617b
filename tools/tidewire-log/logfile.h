// One device log file read piece by piece: the records as they become whole, and where the file
// is damaged, in file offsets. The same reading serves `show` (to the end once) and `follow`
// (again whenever the file has grown).
#pragma once

#include "components/devicelog/logrecord.h"
#include "platform/base/filedescriptor.h"

#include <functional>
#include <string>

namespace tidewire::logtool {

class LogFile {
public:
    using OnRecord = std::function<void(const devicelog::Record&)>;
    using OnDamage = std::function<void(const devicelog::Damage&)>;

    explicit LogFile(std::string path) : m_path(std::move(path)) {}
    const std::string& path() const { return m_path; }

    // Regular files only; false with the reason in `error`.
    bool open(std::string& error);
    // Everything the file holds now; false with `error` when reading fails.
    bool readAvailable(const OnRecord& onRecord, const OnDamage& onDamage, std::string& error);
    // At the end of a file that is not growing: a record cut short there is damage.
    void finish(const OnDamage& onDamage);

private:
    std::string m_path;
    FileDescriptor m_fd;
    std::string m_pending;     // bytes after the last whole record
    std::size_t m_pendingAt = 0;  // file offset of m_pending[0]
    bool m_atStart = true;
};

}  // namespace tidewire::logtool
