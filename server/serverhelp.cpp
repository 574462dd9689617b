// The help file beside the program, at a topic.
#include "server/serverhelp.h"

#include "platform/framework/strings.h"
#include "platform/help/helploader.h"

#include <string>

void ShowServerHelp(const char* topic)
{
    // The whole path is used: cut short it would name another folder.
    const std::string program = tidewire::moduleFileName();
    const std::size_t slash = program.rfind('/');
    if (slash == std::string::npos)
        return;
    const std::string location = program.substr(0, slash) + "/Tidewire Help.chm::/" + topic;
    tidewire::help::HtmlHelpA(nullptr, location.c_str(), tidewire::help::HH_DISPLAY_TOPIC, 0);
}
