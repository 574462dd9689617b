// Shared libraries: an owning handle over dlopen/dlsym/dlclose, and the full path of the library
// that holds a given address (how a component names its own file when it registers itself).
#pragma once

#include <string>

namespace tidewire::com {

class SharedLibrary {
public:
    SharedLibrary() = default;
    // Loads the library (RTLD_NOW | RTLD_LOCAL); check loaded() and error().
    explicit SharedLibrary(const std::string& path);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;

    bool loaded() const { return m_handle != nullptr; }
    // The loader's message for the failed load.
    const std::string& error() const { return m_error; }
    // The exported symbol, or null.
    void* symbol(const char* name) const;
    template <class F>
    F function(const char* name) const { return reinterpret_cast<F>(symbol(name)); }
    void unload();

    // True when the library at path is loaded in this process (asks without loading it).
    static bool isLoaded(const std::string& path);

private:
    void* m_handle = nullptr;
    std::string m_error;
};

// The full, resolved path of the shared object (or program) containing address; "" if none.
std::string libraryPathContaining(const void* address);

}  // namespace tidewire::com
