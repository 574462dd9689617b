// The page is put together once, when the door opens.
#include "server/web/webpage.h"

#include "platform/base/prefix.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

bool readFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return true;
}

// Puts `content` where `marker` stands in `page`.
void fillIn(std::string& page, const std::string& marker, const std::string& content)
{
    if (const std::size_t at = page.find(marker); at != std::string::npos)
        page.replace(at, marker.size(), content);
}

}  // namespace

std::string WebPageFolder()
{
    if (const char* folder = std::getenv("TIDEWIRE_WEB_FOLDER"); folder && *folder)
        return folder;
    if (const std::string shipped = tidewire::installedDataFolder(); !shipped.empty())
        return shipped + "/web";
    const std::string program = tidewire::executableFile();
    return program.substr(0, program.rfind('/') + 1) + "web";
}

std::string LoadWebPage(std::string& missing)
{
    const std::string folder = WebPageFolder();
    std::string page, style, script;
    for (auto [name, bytes] : {std::pair {"index.html", &page}, {"viewer.css", &style}, {"viewer.js", &script}}) {
        if (!readFile(folder + "/" + name, *bytes)) {
            missing = folder + "/" + name;
            return {};
        }
    }
    fillIn(page, "/*viewer.css*/", style);
    fillIn(page, "/*viewer.js*/", script);
    return page;
}
