// Test fixtures shared by every test folder: a fresh prefix per test and pseudo-terminals linked
// as COM ports in it. Real parts only: the pty is the kernel's, the prefix a real folder.
#pragma once

#include "platform/base/filedescriptor.h"

#include <functional>
#include <string>

namespace tidewire::test {

// An environment variable set for the object's life, then as it was.
class EnvironmentSetting {
public:
    EnvironmentSetting(const char* name, const std::string& value);
    ~EnvironmentSetting();
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    const char* m_name;
    std::string m_previous;
    bool m_hadPrevious = false;
};

// A fresh temporary prefix folder, exported as TIDEWIRE_PREFIX for the object's lifetime and
// removed with everything in it afterwards. The classes the build makes beside its programs are
// hidden meanwhile (TIDEWIRE_TEST_NO_BUILD_CLASSES): what the test registers is all there is. The
// system's D-Bus is out of reach too (DBUS_SYSTEM_BUS_ADDRESS names no socket), so no server a
// test runs announces itself through the machine's Avahi daemon.
class TempPrefix {
public:
    TempPrefix();
    ~TempPrefix();
    TempPrefix(const TempPrefix&) = delete;
    TempPrefix& operator=(const TempPrefix&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& relative) const { return m_path + "/" + relative; }

private:
    std::string m_path;
    EnvironmentSetting m_prefix;
    EnvironmentSetting m_noBuildClasses;
    EnvironmentSetting m_noSystemBus;
};

// A pseudo-terminal pair in raw mode. The device side (the "serial device") is the master, held
// here; the slave's path is what a port opens. linkAs("COM1") makes it COM1 of the current prefix.
class Pty {
public:
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    int deviceFd() const { return m_master.get(); }
    const std::string& slavePath() const { return m_slavePath; }
    // The program's side, held open by the pty: its line settings are the port's.
    int slaveFd() const { return m_slaveKeeper.get(); }
    void linkAs(const std::string& comName) const;

    // Writes all of data to the device side.
    void deviceWrite(const std::string& data) const;
    // Reads from the device side until `count` bytes came or `timeoutMs` passed.
    std::string deviceRead(std::size_t count, int timeoutMs = 2000) const;
    // Closes the device side: the port sees a hang-up.
    void hangUp();

private:
    FileDescriptor m_master;
    FileDescriptor m_slaveKeeper;  // keeps the slave open so nothing is lost before the port opens
    std::string m_slavePath;
};

// Makes a FIFO at `path`, then runs `call`, which is to treat it as the file it stands in for.
// True when the call came back by itself; a call that blocks on the FIFO (waiting for a writer
// or for data) is released after a generous bound by a writer that opens and closes it, and the
// result is false.
bool returnsDespiteAFifoAt(const std::string& path, const std::function<void()>& call);

// Absolute path of a built program or library: TIDEWIRE_BUILD_DIR/bin/<name> or /lib/<name>.
std::string builtProgram(const std::string& name);
std::string builtLibrary(const std::string& name);

}  // namespace tidewire::test
