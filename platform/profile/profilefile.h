// Profile files on disk: where a file name points (a bare name lives in the prefix's Windows
// directory), reading one whole, and changing one under a lock with an atomic replace, so that
// two processes saving at the same moment both keep their change and a crash leaves either the
// old file or the new one, never a part.
#pragma once

#include "platform/profile/document.h"

#include <functional>
#include <optional>
#include <string>

namespace tidewire::profile {

struct FileError {
    int errnoValue = 0;
    std::string message;  // "vt220.ini (/path/vt220.ini): Permission denied"
};

// The prefix's Windows directory: $TIDEWIRE_PREFIX/windows.
std::string windowsDirectory();
// A name without '/' is a file of the Windows directory; a path is taken as it is.
std::string resolveProfilePath(const std::string& fileName);

// The file's text as a document; a missing file is an empty document.
std::optional<Document> load(const std::string& path, FileError* error = nullptr);
bool exists(const std::string& path);

// Writes `text` to a temporary file beside `path`, syncs it and renames it over `path` (keeping
// the old file's permissions): readers see the old file or the new one, never a part, and a
// failure leaves no temporary behind. Returns nullopt on success.
std::optional<FileError> replaceFile(const std::string& path, const std::string& text);

// Locks the file's companion "<path>.lock" (flock, exclusive), loads the file, lets `change` edit
// it and, when `change` returns true and the text differs, writes a temporary file beside it,
// syncs it and renames it over the file. The folder is created when missing. Returns nullopt on
// success.
std::optional<FileError> update(const std::string& path,
                                const std::function<bool(Document&)>& change);

}  // namespace tidewire::profile
