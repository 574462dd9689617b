// What the component tests share: running the real tools, registering the real component into
// the current (fresh) prefix, and creating its object through the runtime.
#pragma once

#include "platform/com/comptr.h"
#include "regedit/bkregedit.h"

#include <string>
#include <vector>

namespace tidewire::test {

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs program with args (no shell), in this process's environment, and collects its output.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args);

// The built component library, tidewire-regsvr and tidewire-reg.
std::string componentLibrary();
std::string regsvrProgram();
std::string regProgram();

// tidewire-regsvr [-u] on the component, in the current prefix; true when it exited 0.
bool registerComponent(bool unregister = false);

// CoInitialize for the test's thread, balanced at its end.
class Apartment {
public:
    Apartment();
    ~Apartment();
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
};

// A new BKRegistryEditor by CoCreateInstance with the class context the client uses; hr gets the
// result.
com::ComPtr<IBKRegistryEditor> createEditor(HRESULT& hr);

}  // namespace tidewire::test
