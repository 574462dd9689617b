// The device log's settings in the instance's server.ini, [Log]: Folder (empty = off), MaxSize
// (bytes per file, 10 MiB; a K, M or G suffix counts in KiB, MiB, GiB), Daily (1: a new file each
// day), Keep (30 files per port), TypedBytes (0: what clients type is logged as a count only).
#pragma once

#include <cstdint>
#include <string>

struct LogSettings {
    std::string folder;
    std::uint64_t maxSize = std::uint64_t {10} << 20;
    bool daily = true;
    int keep = 30;
    bool typedBytes = false;

    bool operator==(const LogSettings&) const = default;
};

// Damaged values are their defaults; MaxSize at least 4 KiB, Keep at least 1.
LogSettings LoadLogSettings();
// False when server.ini could not be written.
bool SaveLogSettings(const LogSettings& settings);

// Why `folder` cannot take the log ("... is a file, not a folder", "... cannot be written:
// Permission denied"), or empty when it can; an empty folder (the log off) is always taken.
std::string RefuseLogFolder(const std::string& folder);
