// Device probing: open(2) non-blocking and without a controlling tty, the tty attributes, and for
// ttyS* the UART type, so a ttyS with no hardware behind it is not offered.
#include "tools/tidewire-ports/devices.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace ports {
namespace {

std::vector<std::string> entries(const std::string& folder, const std::string& start)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name.compare(0, start.size(), start) == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// ttyUSB10 after ttyUSB9: by the number after the stem.
void sortByNumber(std::vector<std::string>& names, std::size_t stem)
{
    std::sort(names.begin(), names.end(), [stem](const std::string& a, const std::string& b) {
        return std::strtoul(a.c_str() + stem, nullptr, 10) < std::strtoul(b.c_str() + stem, nullptr, 10);
    });
}

}  // namespace

Probe probe(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        switch (errno) {
        case ENOENT: case ENXIO: case ENODEV: return Probe::Missing;
        case EACCES: case EPERM: return Probe::NoPermission;
        case EBUSY: return Probe::InUse;
        case EIO: return Probe::Silent;
        default: return Probe::NotSerial;
        }
    }
    Probe result = Probe::Answers;
    termios attributes{};
    if (tcgetattr(fd, &attributes) != 0) {
        result = Probe::NotSerial;
    } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        result = Probe::InUse;  // a port holds it (the server locks what it opens)
    } else {
        serial_struct serial{};
        if (ioctl(fd, TIOCGSERIAL, &serial) == 0 && serial.type == PORT_UNKNOWN)
            result = Probe::Silent;
    }
    ::close(fd);
    return result;
}

std::string probeText(Probe probe)
{
    switch (probe) {
    case Probe::Answers: return "answers";
    case Probe::Missing: return "no such device";
    case Probe::NoPermission: return "no permission";
    case Probe::InUse: return "in use by another program";
    case Probe::NotSerial: return "not a serial device";
    case Probe::Silent: return "no hardware answers";
    }
    return {};
}

std::vector<Device> serialDevices(int& unopened)
{
    std::vector<Device> devices;
    std::vector<std::string> named;  // the devices the by-id entries point at
    const std::string byId = "/dev/serial/by-id";
    std::vector<std::string> ids = entries(byId, "");
    std::sort(ids.begin(), ids.end());
    for (const std::string& id : ids) {
        Device device{byId + "/" + id, {}, Probe::Answers};
        char resolved[PATH_MAX];
        if (realpath(device.path.c_str(), resolved)) {
            device.target = resolved;
            named.push_back(resolved);
        }
        device.state = probe(device.path);
        devices.push_back(device);
    }
    unopened = 0;
    for (const std::string stem : {"ttyUSB", "ttyACM", "ttyS"}) {
        std::vector<std::string> names = entries("/dev", stem);
        names.erase(std::remove_if(names.begin(), names.end(), [&stem](const std::string& name) {
                        return name.size() == stem.size()
                               || name.find_first_not_of("0123456789", stem.size()) != std::string::npos;
                    }), names.end());
        sortByNumber(names, stem.size());
        for (const std::string& name : names) {
            const std::string path = "/dev/" + name;
            if (std::find(named.begin(), named.end(), path) != named.end())
                continue;
            const Probe state = probe(path);
            const bool uart = stem == "ttyS";
            if (uart && state == Probe::NoPermission)
                ++unopened;
            if (uart && state != Probe::Answers && state != Probe::InUse)
                continue;
            devices.push_back({path, {}, state});
        }
    }
    return devices;
}

}  // namespace ports
