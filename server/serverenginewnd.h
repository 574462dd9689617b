// CServerEngineWnd: the hidden engine window of the server. It owns the serial port and its
// settings, the listening socket on TCP port 5023, the connected clients and the two 10000-byte
// transfer buffers; it copies every serial byte except 0x00 to every client and every client byte
// to the port. Everything runs on the GUI thread; the serial reader thread only hands arrivals
// over with the synchronous message "Brackenford Serial port received data".
#pragma once

#include "components/host/vt.h"
#include "platform/framework/wnd.h"
#include "server/clientsocket.h"
#include "server/listeningsocket.h"
#include "server/serial/serialcommconfig.h"
#include "server/serial/serialportfile.h"
#include "server/serial/serialreaderthread.h"

#include <QString>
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
};

class CServerEngineWnd : public CWnd {
public:
    static constexpr UINT kTransferBufferSize = 10000;
    static constexpr UINT kListenPort = 5023;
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
    bool IsStarted() const { return m_bStarted; }
    // True while the port's device is gone (an unplugged adapter) and the engine looks for it.
    bool IsRetryingPort() const { return m_bRetrying; }
    // Told when the engine starts or stops looking for a lost device (the view's status text).
    void setPortRetryHandler(std::function<void(bool retrying)> handler) { m_onRetry = std::move(handler); }

    // Message handlers (0 done, -1 when the argument or state does not allow the work).
    LRESULT OnSerialData(WPARAM, LPARAM);
    LRESULT OnClientConnect(WPARAM, LPARAM);
    LRESULT OnClientData(WPARAM, LPARAM lParam);
    LRESULT OnClientClose(WPARAM, LPARAM lParam);

    // Virtual so that a test can act between a pass's reads.
    virtual void DeliverChunk(const BYTE* chunk, DWORD length);
    void FlushClients();
    // Closes, unlinks and destroys the client; it is remembered for a while with its reason.
    void CloseClient(CClientSocket* client);

    // The directory of the program's file, "/", "BKCCfg.dat" (bare "BKCCfg.dat" without a '/');
    // the user's prefix instead for an installed program (tidewire::moduleFolderFile).
    static QString GetConfigFilePath();

    CSerialPortFile* GetPortFile() const { return m_pPortFile.get(); }
    COXSerialCommConfig* GetPortConfig() const { return m_pPortConfig.get(); }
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
    // The port's boxes and status-bar messages (serverengine_port.cpp).
    int configureDialog();
    void showOpenFailure(const COXSerialCommException& failure) const;
    void reportRefusedSettings();
    void reportPortTrouble(const QString& text);
    void showStatus(const QString& text);
    void closeDropped();
    void updateGatherWindow(std::chrono::steady_clock::duration passTime, DWORD passBytes);
    UINT readBurst(BYTE* raw, DWORD waiting, std::exception_ptr& failure);
    bool listen();
    bool isDropped(const CClientSocket* client) const;
    void offerChunk(CClientSocket* client, const BYTE* chunk, DWORD length);
    static bool drainSendBuffer(CClientSocket* client);
    void armFlush();
    void writeToTerminal(const BYTE* text, DWORD length);
    void watchPort();
    void setRetrying(bool retrying);
    void rememberDropped(const CClientSocket& client);

    tidewire::host::CVt* m_pTerminal;  // not owned
    CWnd* m_pView;      // not owned
    SerialReader m_reader;  // the stop event and the reader thread
    std::unique_ptr<CListeningSocket> m_pListeningSocket;
    std::list<std::unique_ptr<CClientSocket>> m_clients;
    std::unique_ptr<CSerialPortFile> m_pPortFile;
    std::unique_ptr<COXSerialCommConfig> m_pPortConfig;
    std::unique_ptr<BYTE[]> m_pReadBuffer;
    std::unique_ptr<BYTE[]> m_pOutputBuffer;
    std::vector<CClientSocket*> m_dropList;  // not owned; clients to close after a serial pass
    bool m_bStarted = false;
    bool m_bFlushArmed = false;  // the flush timer runs only while some client may hold queued bytes
    std::optional<COXSerialCommConfig> m_refusalShownFor;  // settings whose refusal was told
    std::atomic<unsigned> m_gatherMicros {0};  // the reader's gather window, from the client count
    std::string m_terminalText;  // the chunk with its terminating 0x00, for WriteData
    std::deque<DroppedClient> m_dropped;
    bool m_bRetrying = false;
    std::function<void(bool)> m_onRetry;
    WallClock m_clock = [] { return std::time(nullptr); };
};
