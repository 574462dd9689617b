// Writing the terminal's text to a file a watcher keeps: UTF-8, each line ended by '\n'. The file
// is written whole under a temporary name beside it and renamed over the target, so a failure
// (a folder that cannot be written, a full disk) leaves the target as it was and no part file.
#pragma once

#include <QString>
#include <optional>

// What went wrong, naming the file and the system's reason; nothing when the file was written.
std::optional<QString> saveText(const QString& path, const QString& lines);
