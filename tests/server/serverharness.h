// The real programs for end-to-end tests (BKVT100Serv, BKVT100) as processes of their own, and
// loopback TCP clients of the server.
#pragma once

#include "platform/base/filedescriptor.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tidewire::test {

// A real program of the build run for end-to-end tests: a private copy in a fresh folder (so the
// files it keeps beside itself are the test's own), offscreen unless the environment gives a
// display in `environment`, with the test seams on: boxes printed and answered, dialogs answered
// by a script, commands, typing and screen dumps through a FIFO.
class ProgramProcess {
public:
    // Starts `program` (a name in the build's bin/) with the current TIDEWIRE_PREFIX. `dialogs` is
    // the TIDEWIRE_TEST_DIALOGS script; `files` are written into the folder first (name, bytes);
    // `environment` entries ("NAME=value") are added last and win; a bare "NAME" takes it away.
    ProgramProcess(const std::string& program, const std::vector<std::string>& arguments = {},
                   const std::string& dialogs = "",
                   const std::vector<std::pair<std::string, std::string>>& files = {},
                   const std::vector<std::string>& environment = {});
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    const std::string& folder() const { return m_folder; }
    int pid() const { return m_pid; }
    // Everything the program printed so far (boxes, dialog answers, commands).
    std::string output() const;
    // Waits until the output holds `text` (at least `count` times); false at the time-out.
    bool waitForOutput(const std::string& text, int timeoutMs = 20000, std::size_t count = 1) const;
    // Routes command `id` in the program as if its menu item was chosen.
    void command(unsigned id) const;
    // Types `bytes` into the program's focus widget, one key each (1-26 as Ctrl+letter).
    void type(const std::string& bytes) const;
    // The program's screen as text (its "screen" test seam); empty when it did not answer.
    std::string screen(int timeoutMs = 20000);
    // Waits until the screen holds `text`, asking again as each answer comes.
    bool waitForScreen(const std::string& text, int timeoutMs = 20000);
    // Sends `signal` and waits for the exit; the exit status, or -1 when it did not end.
    int stop(int signal, int timeoutMs = 20000);
    // Waits for the program to end by itself; the exit status, or -1 when it did not end.
    int wait(int timeoutMs = 20000);

private:
    void sendLine(const std::string& line) const;

    std::string m_folder;
    FileDescriptor m_commands;  // the FIFO the program reads its commands from
    int m_pid = -1;
    std::size_t m_screens = 0;  // screen dumps asked for so far
};

// The real BKVT100Serv.
class ServerProcess : public ProgramProcess {
public:
    // `dialogs` is the TIDEWIRE_TEST_DIALOGS script; `config`, when not empty, is written as
    // BKCCfg.dat first; `arguments` and `environment` as for ProgramProcess.
    explicit ServerProcess(const std::string& dialogs = "", const std::string& config = "",
                           const std::vector<std::string>& arguments = {},
                           const std::vector<std::string>& environment = {});

    std::string configPath() const { return folder() + "/BKCCfg.dat"; }
};

// A loopback client of port 5023 (or `port`).
class Client {
public:
    // Connects (retrying until `timeoutMs` while nothing listens yet unless `retry` is false).
    // `receiveBuffer` > 0 sets a small SO_RCVBUF first, so a client that stops reading stalls soon.
    // `source`, when given, is the loopback address it connects from ("127.0.0.3"); `port` the
    // server's port.
    explicit Client(bool retry = true, int timeoutMs = 20000, int receiveBuffer = 0, const char* source = nullptr,
                    unsigned port = 5023);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    int connectError() const { return m_error; }
    void sendAll(const std::string& bytes) const;
    // Reads until `count` bytes came, the peer closed or `timeoutMs` passed.
    std::string read(std::size_t count, int timeoutMs = 20000) const;
    // Closes the connection with a reset (no orderly end) while data may still be in flight.
    void reset();
    // Reads until the peer closes (true) or `timeoutMs` passes (false); what came is appended.
    bool readUntilClosed(std::string& got, int timeoutMs = 20000) const;

private:
    int m_fd = -1;
    int m_error = 0;
};

class Pty;

// Relays `serial` from the device to `readers` in lock-step: the device writes its next block of
// at most 4 KB only once every reader has read all that the earlier blocks carried (their bytes
// without 0x00), so no reader falls behind however slowly the machine schedules it, while a client
// that does not read gains one block of backlog per round. `afterBlock(i)` runs once block i is
// confirmed. Returns what each reader received; a reader that came up short ends the stream.
std::vector<std::string> relayInLockStep(const Pty& device, const std::string& serial,
                                         const std::vector<Client*>& readers,
                                         const std::function<void(std::size_t block)>& afterBlock = {});

// Brings the loopback interface up: the tests may run in a network namespace of their own.
void bringLoopbackUp();

// How often `part` stands in `text`, without overlaps.
std::size_t occurrences(const std::string& text, const std::string& part);

// The bytes of `source` without its 0x00 bytes.
std::string withoutNul(const std::string& source);

}  // namespace tidewire::test
