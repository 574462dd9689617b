// The help library's entry points: HtmlHelpA, which shows the topic in the help viewer, a
// process of its own, and the library's self-registration under the help class.
//
// The viewer reads help files through libchm, which a damaged file can crash or lead astray; in a
// process of its own, that takes down the viewer and never the program that asked for help. One
// viewer serves the user's programs: HtmlHelpA hands the topic to the running one, which raises
// its window, or starts one, and returns at once either way.
#include "platform/help/helploader.h"
#include "platform/help/helplocator.h"
#include "platform/help/viewerchannel.h"

#include "platform/base/prefix.h"
#include "platform/com/hresult.h"
#include "platform/com/library.h"
#include "platform/com/registration.h"

#include <QProcess>

#include <unistd.h>

namespace {

constexpr const char* kViewerFileName = "tidewire-help";

std::string classKey()
{
    return std::string("CLSID\\") + tidewire::help::kHelpClassId;
}

// The viewer program: beside the calling program (an installed one's /usr/bin, a build's bin/),
// else in the build's bin/ beside this library's lib/ (a program copied elsewhere, a test).
std::string viewerProgram()
{
    const std::string library = tidewire::com::libraryPathContaining(reinterpret_cast<const void*>(&viewerProgram));
    for (const std::string& folder : {tidewire::programFolder(),
                                      tidewire::folderOf(library) + "/" TIDEWIRE_BUILT_PROGRAMS_FROM_LIBRARY}) {
        const std::string program = folder + "/" + kViewerFileName;
        if (folder.size() > 1 && access(program.c_str(), X_OK) == 0)
            return program;
    }
    return {};
}

// Starts a viewer at `location`, detached: it outlives the program and is never its zombie. Its
// process id, or 0.
pid_t startViewer(const std::string& location)
{
    const std::string program = viewerProgram();
    qint64 pid = 0;
    if (program.empty()
        || !QProcess::startDetached(QString::fromLocal8Bit(program), {QString::fromLocal8Bit(location)},
                                    QString(), &pid))
        return 0;
    return static_cast<pid_t>(pid);
}

}  // namespace

extern "C" {

// The viewer's process id stands in for its window: non-null when a viewer has the topic.
__attribute__((visibility("default"))) void* HtmlHelpA(void*, const char* path, unsigned command,
                                                       std::uintptr_t)
{
    if (command != tidewire::help::HH_DISPLAY_TOPIC || !path)
        return nullptr;
    const std::string location = tidewire::help::absoluteLocation(path);
    pid_t viewer = tidewire::help::handToRunningViewer(location);
    if (viewer == 0)
        viewer = startViewer(location);
    return viewer > 0 ? reinterpret_cast<void*>(static_cast<std::uintptr_t>(viewer)) : nullptr;
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    const std::string path = tidewire::com::libraryPathContaining(reinterpret_cast<void*>(&HtmlHelpA));
    if (path.empty())
        return SELFREG_E_CLASS;
    const std::string key = classKey();
    const HRESULT hr = tidewire::com::writeRegistryEntries(HKEY_CLASSES_ROOT, {
        {key, "", "HTML Help"},
        {key + "\\InprocServer32", "", path},
        {key + "\\InprocServer32", "ThreadingModel", "Apartment"},
    });
    return SUCCEEDED(hr) ? S_OK : SELFREG_E_CLASS;
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return SUCCEEDED(tidewire::com::removeRegistryTree(HKEY_CLASSES_ROOT, classKey()))
               ? S_OK : SELFREG_E_CLASS;
}

}  // extern "C"
