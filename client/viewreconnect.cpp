// "Reconnect Automatically": the choice kept in the settings, and the tries every 2 s after the
// server ended the connection. A try is the connect command's own work with the same address (one
// 0x17 per connection made, KeyGuard as it is); its failure is counted in the status bar rather
// than shown in a box every 2 s.
#include "client/bkvt100view.h"

#include "client/settings.h"
#include "platform/framework/messagebox.h"
#include "platform/registry/registry.h"

void CBKVT100View::readReconnect()
{
    // Anything but a stored non-zero number leaves it off, as without the choice.
    const std::optional<SettingValue> stored = ReadSettingValue(clientSettingNames().reconnect.get());
    m_reconnect = stored && stored->type == REG_DWORD && stored->text != "0";
}

void CBKVT100View::OnReconnect()
{
    m_reconnect = !m_reconnect;
    if (!m_reconnect)
        stopReconnecting();
    try {
        WriteDwordSetting(clientSettingNames().reconnect.get(), m_reconnect ? 1 : 0);
    } catch (const ComError& error) {
        tidewire::messageBox(QString::fromLatin1(registryWriteErrorText(error).c_str()), MB_OK);
    }
}

void CBKVT100View::startReconnecting()
{
    m_reconnectTries = 0;
    m_lastTryFailure.clear();
    m_reconnectTimer.start();
}

void CBKVT100View::reconnectTry()
{
    if (m_connected != 0) {
        stopReconnecting();
        return;
    }
    ++m_reconnectTries;
    m_lastTryFailure.clear();
    m_quietErrors = true;
    ConnectTo(m_peer.toLatin1().toStdString());
    m_quietErrors = false;
    if (m_connected != 0)
        stopReconnecting();
    else
        showState();
}

void CBKVT100View::stopReconnecting()
{
    if (!m_reconnectTimer.isActive())
        return;
    m_reconnectTimer.stop();
    m_reconnectTries = 0;
    showState();
}
