// The view's commands besides connect and disconnect: saving the terminal's text, server address
// dialog, terminal colours and character encoding, KeyGuard on and off, and the help file.
#include "client/bkvt100view.h"

#include "client/savetext.h"
#include "client/serverinfodlg.h"
#include "platform/framework/filedialog.h"
#include "platform/framework/messagebox.h"
#include "platform/framework/strings.h"
#include "platform/help/helploader.h"

void CBKVT100View::OnSaveText(bool history)
{
    if (!m_pVt)
        return;
    // Taken now: the stream goes on while the dialog is open, and what was chosen is what shows.
    const std::optional<QString> text = m_pVt->ScreenText(history);
    const QString what = history ? QStringLiteral("History") : QStringLiteral("Screen");
    if (!text) {
        tidewire::messageBox(QStringLiteral("Error: Unable to read the terminal's %1!").arg(what.toLower()), MB_OK | MB_ICONERROR);
        return;
    }
    const QString path = tidewire::saveFileName({this, QStringLiteral("Save %1 As").arg(what),
                                                 what.toLower() + QStringLiteral(".txt"),
                                                 QStringLiteral("Text Files (*.txt);;All Files (*)")});
    if (path.isEmpty())
        return;
    if (const auto failure = saveText(path, *text))
        tidewire::messageBox(QStringLiteral("Error: Unable to save the %1: %2").arg(what.toLower(), *failure),
                             MB_OK | MB_ICONERROR);
}

void CBKVT100View::OnServerInfo()
{
    CServerInfoDlg dialog(this);
    dialog.exec();
}

void CBKVT100View::OnColors()
{
    if (!m_pVt)
        return;
    if (!m_pVt->ConfigureColor()) {
        tidewire::messageBox(QStringLiteral("Error: Unable to configure terminal colors!"), MB_OK);
        return;
    }
    if (!m_pVt->SaveConfig("BKVT100ConfigClient"))
        tidewire::messageBox(QStringLiteral("Error: Unable to save terminal colors!"), MB_OK);
}

// The terminal reads the server's stream in the chosen encoding from now on; the configuration
// keeps it. Only while connected: the terminal runs with its configuration loaded then.
void CBKVT100View::OnEncoding(bool utf8)
{
    if (!m_pVt || m_connected == 0)
        return;
    m_pVt->SetUtf8(utf8);
    if (!m_pVt->SaveConfig("BKVT100ConfigClient"))
        tidewire::messageBox(QStringLiteral("Error: Unable to save the terminal's character encoding!"), MB_OK);
}

void CBKVT100View::OnKeyGuard(int on)
{
    m_keyGuard = on;
    showState();
}

void CBKVT100View::OnHelpContents()
{
    // The help file lies beside the program; a program path without a folder shows no help.
    const std::string program = tidewire::moduleFileName();
    const std::size_t slash = program.rfind('/');
    if (slash == std::string::npos)
        return;
    const std::string path = program.substr(0, slash) + "/Tidewire Help.chm::/Introducing Tidewire.htm";
    tidewire::help::HtmlHelpA(nullptr, path.c_str(), tidewire::help::HH_DISPLAY_TOPIC, 0);
}
