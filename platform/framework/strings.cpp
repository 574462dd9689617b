// The string table and the module file name.
#include "platform/framework/strings.h"

#include "platform/base/prefix.h"

#include <map>
#include <mutex>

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
    return executableFile();
}

}  // namespace tidewire
