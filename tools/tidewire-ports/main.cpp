// tidewire-ports: the COM ports of the prefix and the machine's serial devices.
//   tidewire-ports [list]              COM1-COM9 with the device behind each, then the devices
//   tidewire-ports devices             the machine's serial devices only
//   tidewire-ports link COMn DEVICE    puts DEVICE behind COMn
//   tidewire-ports unlink COMn         removes the link (COMn is /dev/ttyS<n-1> again)
//   tidewire-ports config COMn [RATE FORMAT [FLOW]] [--file PATH]
//                                      shows (or writes) the server's port settings file
// Exit 0 on success, 1 on a failure (message on stderr), 2 on a usage error.
#include "platform/base/commandline.h"
#include "tools/tidewire-ports/comlinks.h"
#include "tools/tidewire-ports/devices.h"
#include "tools/tidewire-ports/portconfig.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "usage: tidewire-ports [list]\n"
    "       tidewire-ports devices\n"
    "       tidewire-ports link COMn DEVICE\n"
    "       tidewire-ports unlink COMn\n"
    "       tidewire-ports config COMn [RATE FORMAT [none|rtscts|xonxoff]] [--file PATH]\n"
    "       tidewire-ports --help | --version\n";

int usage(const std::string& error)
{
    return tidewire_usage_error("tidewire-ports", error.c_str(), kUsage);
}

void listPorts()
{
    for (int com = 1; com <= 9; ++com) {
        const ports::ComPort port = ports::comPort(com);
        const ports::Probe state = ports::probe(port.device);
        std::printf("COM%d\t%s%s", com, port.device.c_str(), port.linked ? "" : " (no link)");
        if (port.linked || state != ports::Probe::Missing)
            std::printf("\t%s", ports::probeText(state).c_str());
        std::printf("\n");
    }
}

void listDevices()
{
    int unopened = 0;
    const std::vector<ports::Device> devices = ports::serialDevices(unopened);
    bool permissionMissing = unopened > 0;
    for (const ports::Device& device : devices) {
        std::printf("%s", device.path.c_str());
        if (!device.target.empty())
            std::printf(" -> %s", device.target.c_str());
        std::printf("\t%s\n", ports::probeText(device.state).c_str());
        permissionMissing |= device.state == ports::Probe::NoPermission;
    }
    if (devices.empty())
        std::printf("no serial devices found\n");
    if (unopened > 0)
        std::printf("%d ttyS device%s not opened: no permission\n", unopened, unopened == 1 ? "" : "s");
    if (permissionMissing)
        std::printf("hint: %s\n", ports::kDialoutHint);
}

// `config COMn [RATE FORMAT [FLOW]] [--file PATH]`, its arguments after "config".
int config(std::vector<std::string> args)
{
    std::string file;
    for (auto at = args.begin(); at != args.end(); ++at) {
        if (*at != "--file")
            continue;
        if (at + 1 == args.end())
            return usage("--file needs a PATH");
        file = *(at + 1);
        args.erase(at, at + 2);
        break;
    }
    for (const std::string& arg : args)
        if (tidewire_is_option(arg.c_str()))
            return usage("unknown option " + arg);
    if (args.empty() || args.size() == 2 || args.size() > 4)
        return usage("config takes COMn, then nothing or RATE FORMAT [FLOW]");
    const std::optional<int> com = ports::comNumber(args[0]);
    if (!com)
        return usage(args[0] + ": no COM port name (COM1, COM2, ...)");
    if (file.empty())
        file = ports::serverSettingsFile();

    if (args.size() == 1) {
        const std::optional<tidewire::SettingsRecord> stored = ports::readSettings(file);
        const tidewire::SettingsRecord record = stored.value_or(tidewire::SettingsRecord {});
        if (record.portIndex + 1 != *com) {
            std::fprintf(stderr, "tidewire-ports: %s %s COM%d, not COM%d; set COM%d's line with "
                         "tidewire-ports config COM%d RATE FORMAT\n", file.c_str(),
                         stored ? "holds the settings of" : "does not exist yet: the server starts on",
                         record.portIndex + 1, *com, *com, *com);
            return 1;
        }
        std::printf("File:              %s%s\n%s", file.c_str(),
                    stored ? "" : " (none yet: the server's defaults)",
                    ports::describe(record).c_str());
        return 0;
    }

    tidewire::SettingsRecord record;
    try {
        record = ports::readSettings(file).value_or(record);
    } catch (const ports::ShortSettingsFile& e) {
        std::fprintf(stderr, "tidewire-ports: %s; writing a whole one with the default queue sizes "
                     "and time-outs\n", e.what());
    }
    record.portIndex = static_cast<BYTE>(*com - 1);
    ports::applyLine(record, args[1], args[2], args.size() == 4 ? args[3] : std::string());
    ports::writeSettings(file, record);
    std::printf("%s: COM%d %s\n", file.c_str(), *com, ports::lineText(record).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const int status = tidewire_standard_option(argc, argv, "tidewire-ports", kUsage); status >= 0)
        return status;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string command = args.empty() ? "list" : args[0];
    try {
        if (command == "list" && args.size() <= 1) {
            listPorts();
            std::printf("\n");
            listDevices();
            return 0;
        }
        if (command == "devices" && args.size() == 1) {
            listDevices();
            return 0;
        }
        if (command == "config")
            return config({args.begin() + 1, args.end()});
        if ((command == "link" && args.size() == 3) || (command == "unlink" && args.size() == 2)) {
            const std::optional<int> com = ports::comNumber(args[1]);
            if (!com)
                return usage(args[1] + ": no COM port name (COM1, COM2, ...)");
            if (command == "link") {
                ports::link(*com, args[2]);
                std::printf("COM%d -> %s\n", *com, ports::comPort(*com).device.c_str());
            } else {
                ports::unlink(*com);
                std::printf("COM%d is /dev/ttyS%d again\n", *com, *com - 1);
            }
            return 0;
        }
        return usage(tidewire_is_option(command.c_str()) ? "unknown option " + command : "bad arguments");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tidewire-ports: %s\n", e.what());
        return 1;
    }
}
