// Per-thread initialisation, class lookup in HKEY_CLASSES_ROOT\CLSID and the process's cache of
// loaded in-process server libraries (loaded on first use, unloaded when they allow it).
#include "platform/com/runtime.h"

#include "platform/com/library.h"
#include "platform/com/regtext.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace tidewire::com {
namespace {

struct ThreadState {
    int initCount = 0;
    DWORD model = 0;
};

ThreadState& threadState()
{
    thread_local ThreadState state;
    return state;
}

// One loaded server library and its two entry points.
struct ServerLibrary {
    std::string path;
    SharedLibrary library;
    DllGetClassObjectFunction getClassObject = nullptr;
    DllCanUnloadNowFunction canUnloadNow = nullptr;
};

class ServerLibraries {
public:
    HRESULT getClassObject(const std::string& path, REFCLSID clsid, REFIID riid, void** object);
    void freeUnused();
    std::atomic<int> initialisedThreads {0};

private:
    HRESULT load(const std::string& path, ServerLibrary*& found);

    // Recursive: a server may create other objects while it makes its class object.
    std::recursive_mutex m_mutex;
    std::vector<std::unique_ptr<ServerLibrary>> m_libraries;
};

// Lives until the process ends: libraries are never unloaded behind objects still in use at exit.
ServerLibraries& serverLibraries()
{
    static ServerLibraries& libraries = *new ServerLibraries;
    return libraries;
}

HRESULT ServerLibraries::load(const std::string& path, ServerLibrary*& found)
{
    for (const auto& entry : m_libraries)
        if (entry->path == path) {
            found = entry.get();
            return S_OK;
        }
    // A bare file name is not a path: the loader finds it on the runtime's own library path.
    const bool bareName = path.find('/') == std::string::npos;
    struct stat info {};
    if (!bareName && stat(path.c_str(), &info) != 0)
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    auto entry = std::make_unique<ServerLibrary>();
    entry->path = path;
    entry->library = SharedLibrary(path);
    if (!entry->library.loaded())
        return HRESULT_FROM_WIN32(bareName ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT);
    entry->getClassObject = entry->library.function<DllGetClassObjectFunction>("DllGetClassObject");
    entry->canUnloadNow = entry->library.function<DllCanUnloadNowFunction>("DllCanUnloadNow");
    if (!entry->getClassObject)
        return CO_E_ERRORINDLL;
    found = entry.get();
    m_libraries.push_back(std::move(entry));
    return S_OK;
}

HRESULT ServerLibraries::getClassObject(const std::string& path, REFCLSID clsid, REFIID riid, void** object)
{
    std::lock_guard lock(m_mutex);
    ServerLibrary* library = nullptr;
    if (const HRESULT hr = load(path, library); FAILED(hr))
        return hr;
    return library->getClassObject(clsid, riid, object);
}

void ServerLibraries::freeUnused()
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_libraries, [](const std::unique_ptr<ServerLibrary>& entry) {
        return entry->canUnloadNow && entry->canUnloadNow() == S_OK;
    });
}

// The registered library path of the class, resolved to a full path.
HRESULT inprocServerPath(REFCLSID clsid, std::string& path)
{
    RegKey key;
    LONG error = key.open(HKEY_CLASSES_ROOT, ("CLSID\\" + guidToString(clsid) + "\\InprocServer32").c_str(), KEY_READ);
    if (!key)
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? REGDB_E_CLASSNOTREG : REGDB_E_READREGDB;
    const std::optional<std::string> text = readTextValue(key.get(), nullptr, error);
    if (!text || text->empty())
        return error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND || error == ERROR_INVALID_DATA
                   ? REGDB_E_CLASSNOTREG : REGDB_E_READREGDB;
    char resolved[PATH_MAX];
    if (text->find('/') != std::string::npos) {
        path = realpath(text->c_str(), resolved) ? resolved : *text;
        return S_OK;
    }
    // A bare file name (as the machine's classes of an installed package hold it) names a
    // library beside this runtime; failing that, the loader's search, never the current folder.
    // The runtime's folder is tried first because a sanitizer's dlopen searches its own paths.
    const std::string runtime = libraryPathContaining(reinterpret_cast<const void*>(&inprocServerPath));
    const std::string beside = runtime.substr(0, runtime.rfind('/') + 1) + *text;
    path = !runtime.empty() && realpath(beside.c_str(), resolved) ? resolved : *text;
    return S_OK;
}

}  // namespace
}  // namespace tidewire::com

using namespace tidewire::com;
using tidewire::RegKey;

extern "C" HRESULT CoInitializeEx(void*, DWORD coInit)
{
    ThreadState& state = threadState();
    if (state.initCount > 0) {
        if (state.model != coInit)
            return RPC_E_CHANGED_MODE;
        ++state.initCount;
        return S_FALSE;
    }
    state.model = coInit;
    state.initCount = 1;
    ++serverLibraries().initialisedThreads;
    return S_OK;
}

extern "C" HRESULT CoInitialize(void* reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

extern "C" void CoUninitialize()
{
    ThreadState& state = threadState();
    if (state.initCount == 0 || --state.initCount > 0)
        return;
    if (--serverLibraries().initialisedThreads == 0)
        serverLibraries().freeUnused();
}

extern "C" HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (threadState().initCount == 0)
        return CO_E_NOTINITIALIZED;
    if (!(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    std::string path;
    if (const HRESULT hr = inprocServerPath(clsid, path); FAILED(hr))
        return hr;
    return serverLibraries().getClassObject(path, clsid, riid, object);
}

extern "C" HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    const HRESULT got = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(got))
        return got;
    const HRESULT made = factory->CreateInstance(outer, riid, object);
    factory->Release();
    if (FAILED(made))
        *object = nullptr;
    return made;
}

extern "C" void CoFreeUnusedLibraries()
{
    serverLibraries().freeUnused();
}

extern "C" HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid)
{
    if (!progId || !clsid)
        return E_INVALIDARG;
    std::string name = ansiFromWide(progId);
    for (int hop = 0; hop < 2; ++hop) {  // the ProgID itself, then its current version
        LONG error = ERROR_SUCCESS;
        RegKey key;
        if (key.open(HKEY_CLASSES_ROOT, (name + "\\CLSID").c_str(), KEY_READ) == ERROR_SUCCESS) {
            const auto text = readTextValue(key.get(), nullptr, error);
            const auto parsed = text ? guidFromString(*text) : std::nullopt;
            if (parsed) {
                *clsid = *parsed;
                return S_OK;
            }
        }
        RegKey curVer;
        curVer.open(HKEY_CLASSES_ROOT, (name + "\\CurVer").c_str(), KEY_READ);
        const auto current = curVer ? readTextValue(curVer.get(), nullptr, error) : std::nullopt;
        if (!current)
            break;
        name = *current;
    }
    return CO_E_CLASSSTRING;
}
