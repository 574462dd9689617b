// CServerEngineWnd: the hidden engine window of the server. It owns the serial port and its
// settings, the listening socket on TCP port 5023, the connected clients and the two 10000-byte
// transfer buffers; it copies every serial byte except 0x00 to every client and every client byte
// to the port. Everything runs on the GUI thread; the serial reader thread only hands arrivals
// over with the synchronous message "Brackenford Serial port received data".
#pragma once

#include "components/host/vt.h"
#include "platform/framework/wnd.h"
#include "server/clientsocket.h"
#include "server/enginereport.h"
#include "server/history/devicelog.h"
#include "server/history/replay.h"
#include "server/listeningsocket.h"
#include "server/listensettings.h"
#include "server/serial/serialcommconfig.h"
#include "server/serial/serialportfile.h"
#include "server/serial/serialreaderthread.h"
#include "server/typing/clientlimit.h"
#include "server/typing/typingpolicy.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

// A client that has left, kept a while so the connection list can say why it went.
struct DroppedClient {
    QString address;
    UINT port = 0;
    std::uint64_t sent = 0;
    DWORD queued = 0;  // discarded with the client
    std::time_t dropped = 0;
    CloseReason reason = CloseReason::Closed;
    ClientTyping typing;
    QString kind;
};

class ServerAnnouncement;
class TelnetDoor;

class CServerEngineWnd : public CWnd {
public:
    static constexpr UINT kTransferBufferSize = 10000;
    static constexpr UINT kListenPort = kDefaultListenPort;
    static constexpr BYTE kRedrawRequestByte = 0x17;
    static constexpr UINT_PTR kFlushTimer = 0;
    static constexpr UINT kFlushPeriodMs = 250;
    static constexpr int kReaderStopMs = 2000;
    static constexpr UINT_PTR kPortWatchTimer = 1;
    static constexpr UINT kPortWatchPeriodMs = 2000;  // a lost device is looked for this often
    static constexpr std::chrono::milliseconds kPassSlice {5};  // a serial pass's share of the GUI thread
    static constexpr std::size_t kGatherClients = 4;  // from this many clients a pass gathers reads
    // With that many clients a busy line's arrivals are gathered for kGatherFactor times as long
    // as the last pass took (its sends: at most a fifth of the processor), but never longer than
    // kGatherMost (what a byte may wait for its fan-out).
    static constexpr unsigned kGatherFactor = 4;
    static constexpr std::chrono::microseconds kGatherMost {10000};
    static constexpr std::time_t kDroppedKeptSeconds = 10;
    static constexpr std::size_t kDroppedKeptMax = 1000;

    // `view` receives "Brackenford server started"; `terminal` receives the serial text (both
    // may be null, neither owned).
    CServerEngineWnd(CWnd* view, tidewire::host::CVt* terminal);
    ~CServerEngineWnd() override;

    BOOL Start();
    BOOL Stop();
    void ConfigurePort();
    // Unattended (nobody at the screen): the settings dialog is never shown; a port that will not
    // open, or whose device was lost, is looked for as a lost device is, while the listener stays
    // and clients are accepted. The windowed default asks and stops listening meanwhile.
    void SetUnattended(bool on) { m_unattended = on; }
    // Reads the settings file again and applies it as "Port Configuration" does; clients stay.
    void ReloadPortSettings();
    // The [Listen] settings of server.ini; set, they are saved and, while listening, the
    // listener is made anew on them (clients stay). False when server.ini could not be written.
    const ListenSettings& GetListenSettings() const { return m_listen; }
    bool SetListenSettings(const ListenSettings& settings);
    bool IsStarted() const { return m_started; }
    // True while the port's device is gone (an unplugged adapter) and the engine looks for it.
    bool IsRetryingPort() const { return m_retrying; }
    // Where the engine's failures, troubles and state go (not owned; null: boxes only). Told the
    // state at once.
    void setReport(EngineReport* report);
    EngineState State() const;

    // The redraw request: 0x17 to the device at every start, a client's first 0x17 let through.
    // Off, the start sends nothing and a 0x17 that is a connection's first byte is dropped.
    // Read from the instance's server.ini at creation; set, it is saved there (false when the
    // file could not be written; the setting holds for this run all the same).
    bool RedrawRequest() const { return m_redrawRequest; }
    bool SetRedrawRequest(bool on);
    // Replay to late joiners (server/history/replay.h): read at creation; set, it is saved.
    bool ReplayScreen() const { return m_replay.screen; }
    bool SetReplayScreen(bool on);
    // The device log (server/history/devicelog.h), configured from server.ini at creation.
    CDeviceLog& DeviceLog() { return m_log; }

    // Who may type (serverengine_typing.cpp): the policy, read from server.ini at creation; set,
    // it holds for every client the operator has not decided for, and is saved (false when the
    // file could not be written; it holds for this run all the same).
    const TypingPolicy& GetTypingPolicy() const { return m_typingPolicy; }
    bool SetTypingPolicy(TypingPolicy policy);
    // The operator's choice for one connection, until it closes.
    void SetClientTyping(CClientSocket* client, TypingOverride choice);
    // Closes a client at the operator's word.
    void DisconnectClient(CClientSocket* client);
    // The live client at that peer address and port, or null.
    CClientSocket* FindClient(const QString& address, UINT port) const;
    UINT MaxClients() const { return m_clientLimit.max(); }

    // Message handlers (0 done, -1 when the argument or state does not allow the work).
    LRESULT OnSerialData(WPARAM, LPARAM);
    LRESULT OnClientConnect(WPARAM, LPARAM);
    LRESULT OnClientData(WPARAM, LPARAM lParam);
    LRESULT OnClientClose(WPARAM, LPARAM lParam);

    // Takes an accepted client with its buffers into the client list (false while stopped or
    // over MaxClients: the client is then destroyed, closing its connection).
    bool AdoptClient(std::unique_ptr<CClientSocket> client);
    // A client's change of the line's settings, made as Port Configuration makes it: the open
    // port takes it, the configuration (which the dialog shows) and BKCCfg.dat hold it. False
    // while the port is closed.
    bool ApplyLineSettings(const COXSerialCommConfig& config);
    // The telnet door while it is open (server.ini's [Telnet] Port), else null.
    const TelnetDoor* GetTelnetDoor() const { return m_telnetDoor.get(); }

    // Virtual so that a test can act between a pass's reads.
    virtual void DeliverChunk(const BYTE* chunk, DWORD length);
    void FlushClients();
    // Closes, unlinks and destroys the client; it is remembered for a while with its reason.
    void CloseClient(CClientSocket* client);

    // The directory of the program's file, "/", "BKCCfg.dat" (bare "BKCCfg.dat" without a '/');
    // the user's prefix instead for an installed program (tidewire::moduleFolderFile).
    static QString GetConfigFilePath();

    CSerialPortFile* GetPortFile() const { return m_portFile.get(); }
    COXSerialCommConfig* GetPortConfig() const { return m_portConfig.get(); }
    using ClientList = std::list<std::unique_ptr<CClientSocket>>;
    const ClientList& GetClientList() const { return m_clients; }
    // Clients closed lately, oldest first: those older than kDroppedKeptSeconds are pruned at the
    // next close (at most kDroppedKeptMax are kept); readers skip the old ones.
    const std::deque<DroppedClient>& GetDroppedClients() const { return m_dropped; }
    // The clock of connection and drop times (tests set their own).
    void setClock(WallClock clock) { m_clock = std::move(clock); }

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnTimer(UINT_PTR id) override;

private:
    bool openPort();
    void applyPortSettings();
    void closePort();
    void stopForSearch();
    void searchWhileListening();
    // The port's boxes and status-bar messages (serverengine_port.cpp).
    int configureDialog();
    void showOpenFailure(const COXSerialCommException& failure) const;
    void showListenFailure(const QString& text, int error) const;  // error: the errno
    void reportListenSettingsTrouble(const QStringList& troubles) const;
    void reportRefusedSettings();
    void reportPortTrouble(const QString& text);
    void reportState();
    void closeDropped();
    void updateGatherWindow(std::chrono::steady_clock::duration passTime, DWORD passBytes);
    UINT readBurst(BYTE* raw, DWORD waiting, std::exception_ptr& failure);
    bool listen();
    bool isDropped(const CClientSocket* client) const;
    void dropOpeningRedrawRequest(CClientSocket& client);
    void offerChunk(CClientSocket* client, const BYTE* chunk, DWORD length);
    static bool drainSendBuffer(CClientSocket* client);
    void armFlush();
    void writeToTerminal(const BYTE* text, DWORD length);
    void watchPort();
    bool reopenLostPort();
    void setRetrying(bool retrying);
    void rememberDropped(const CClientSocket& client);
    bool refuseOverLimit();
    void reportTypingProblems();
    void announce();  // server/announce/serverengine_announce.cpp

    tidewire::host::CVt* m_terminal;  // not owned
    CWnd* m_view;                     // not owned
    SerialReader m_reader;  // the stop event and the reader thread
    std::unique_ptr<CListeningSocket> m_listeningSocket;
    std::unique_ptr<TelnetDoor> m_telnetDoor;
    std::unique_ptr<ServerAnnouncement> m_announcement;  // from creation on
    std::list<std::unique_ptr<CClientSocket>> m_clients;
    std::unique_ptr<CSerialPortFile> m_portFile;
    std::unique_ptr<COXSerialCommConfig> m_portConfig;
    std::unique_ptr<BYTE[]> m_readBuffer;
    std::unique_ptr<BYTE[]> m_outputBuffer;
    std::vector<CClientSocket*> m_dropList;  // not owned; clients to close after a serial pass
    bool m_started = false;
    bool m_flushArmed = false;  // the flush timer runs only while some client may hold queued bytes
    std::optional<COXSerialCommConfig> m_refusalShownFor;  // settings whose refusal was told
    std::atomic<unsigned> m_gatherMicros {0};  // the reader's gather window, from the client count
    std::string m_terminalText;  // the chunk with its terminating 0x00, for WriteData
    std::deque<DroppedClient> m_dropped;
    bool m_retrying = false;
    bool m_watching = false;  // a watch tick runs (Stop may run the loop of an open box)
    unsigned m_searchTries = 0;
    bool m_redrawRequest = true;
    bool m_unattended = false;
    ListenSettings m_listen;
    ReplaySettings m_replay;
    CDeviceLog m_log;
    TypingPolicy m_typingPolicy;
    QString m_typingProblems;  // what server.ini's [Typing] had that was skipped, until told
    ClientLimit m_clientLimit;
    EngineReport m_boxesOnly {this};
    EngineReport* m_report = &m_boxesOnly;
    WallClock m_clock = [] { return std::time(nullptr); };
};
