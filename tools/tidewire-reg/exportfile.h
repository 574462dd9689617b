// The file an export writes. A symlink is followed to the file it names, which is replaced, not
// the link; anything but a regular file there (a device, a FIFO, a folder, a socket) is refused
// with its reason before anything is written. A regular file is written beside its target as
// TARGET.tmp and renamed over it only when complete, so a failure leaves an existing file whole.
#pragma once

#include "platform/base/filedescriptor.h"

#include <string>

namespace tidewire::reg {

class ExportFile {
public:
    // Resolves `file` and checks what is there; throws ToolError for a target that is not a
    // regular file or a link that cannot be followed. Writes nothing yet.
    explicit ExportFile(const std::string& file);
    ~ExportFile();  // removes TARGET.tmp unless committed
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // Whether the target already exists (a question is due before it is replaced).
    bool exists() const { return m_exists; }
    // Writes `text` as the file's whole content and puts it in place; throws ToolError.
    void commit(const std::string& text);

private:
    std::string m_target;  // the regular file that is replaced
    std::string m_temporary;
    bool m_exists = false;
    bool m_written = false;  // the temporary file exists and is ours
    bool m_committed = false;
};

}  // namespace tidewire::reg
