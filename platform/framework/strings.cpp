// The string table and the module file name.
#include "platform/framework/strings.h"

#include <map>
#include <mutex>
#include <unistd.h>

namespace tidewire {
namespace {

struct Table {
    std::mutex mutex;
    std::map<UINT, QString> strings;
};

Table& table()
{
    static Table t;
    return t;
}

}  // namespace

void addStrings(std::initializer_list<StringResource> entries)
{
    std::lock_guard lock(table().mutex);
    for (const StringResource& entry : entries)
        table().strings[entry.id] = QString::fromUtf8(entry.text);
}

QString loadString(UINT id)
{
    std::lock_guard lock(table().mutex);
    const auto found = table().strings.find(id);
    return found == table().strings.end() ? QString() : found->second;
}

std::string moduleFileName()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace tidewire
