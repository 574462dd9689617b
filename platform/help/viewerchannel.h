// The way to the help viewer, a process of its own (tidewire-help): one viewer per user and
// prefix, reached through a local socket. A program hands a location ("FILE.chm::/TOPIC.htm") to
// the running viewer, or learns that none runs; the viewer listens at the same path. One
// connection carries one location, ended by the connection's end.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace tidewire::help {

// The longest location a viewer takes; a longer one is no help file's name.
inline constexpr std::size_t kMaxLocationBytes = 64 * 1024;

// The socket's path: in $XDG_RUNTIME_DIR (the user's private runtime folder) named after the
// prefix, so each prefix has its own viewer; without it "help-viewer" in the prefix folder.
std::string viewerSocketPath();

// The location with a relative file name made absolute against the current folder, so that a
// viewer started elsewhere finds the file.
std::string absoluteLocation(const std::string& location);

// Hands `location` to the viewer listening at `socketPath`: that viewer's process id, or 0 when no
// viewer of this user answers there. Never waits for the viewer to act on it.
pid_t handToRunningViewer(const std::string& location, const std::string& socketPath = viewerSocketPath());

}  // namespace tidewire::help
