// The Web Viewer dialog: its fields, the live link, Copy, Renew, Browse, Help and the checks on OK.
#include "server/web/webviewerdlg.h"

#include "platform/framework/messagebox.h"
#include "server/listensettings.h"
#include "server/serverhelp.h"
#include "server/web/weblink.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace {

QString text(const std::string& value)
{
    return QString::fromLocal8Bit(value.c_str());
}

// A line edit with a button beside it, as one row of the form.
QWidget* withButton(QLineEdit* edit, QPushButton* button, QPushButton* second = nullptr)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    if (second)
        layout->addWidget(second);
    return row;
}

// Why `path` cannot serve as a PEM file for the door, empty when it can.
QString unreadable(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("\"%1\" does not exist.").arg(path);
    if (!info.isFile())
        return QStringLiteral("\"%1\" is not a file.").arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("\"%1\" cannot be read: %2.").arg(path, file.errorString());
    return {};
}

}  // namespace

CWebViewerDlg::CWebViewerDlg(const WebSettings& settings, QWidget* parent) : QDialog(parent), m_settings(settings)
{
    setWindowTitle(QStringLiteral("Web Viewer"));
    if (m_settings.token.empty())
        m_settings.token = NewWebToken();  // the link to show; kept only on OK
    const bool on = settings.port != 0;

    m_enabled = new QCheckBox(QStringLiteral("&Let browsers watch the server's screen"), this);
    m_enabled->setObjectName(QStringLiteral("enabled"));
    m_enabled->setChecked(on);
    m_address = new QLineEdit(text(settings.address), this);
    m_address->setObjectName(QStringLiteral("address"));
    m_address->setPlaceholderText(QStringLiteral("every IPv4 address"));
    m_port = new QLineEdit(QString::number(on ? settings.port : kSuggestedPort), this);
    m_port->setObjectName(QStringLiteral("port"));
    m_cert = new QLineEdit(text(settings.cert), this);
    m_cert->setObjectName(QStringLiteral("cert"));
    m_key = new QLineEdit(text(settings.key), this);
    m_key->setObjectName(QStringLiteral("key"));
    m_browsersMayType = new QCheckBox(QStringLiteral("Browsers may &type (as the Typing policy allows their address)"), this);
    m_browsersMayType->setObjectName(QStringLiteral("browsersMayType"));
    m_browsersMayType->setChecked(settings.browsersMayType);
    m_link = new QLineEdit(this);
    m_link->setObjectName(QStringLiteral("link"));
    m_link->setReadOnly(true);
    // Room for the longest link: https, an IPv4 address, a five-digit port, the token.
    const QString longest = QStringLiteral("https://255.255.255.255:65535/?token=") + QString(32, QLatin1Char('f'));
    m_link->setMinimumWidth(m_link->fontMetrics().horizontalAdvance(longest) + 16);

    auto* browseCert = new QPushButton(QStringLiteral("&Browse..."), this);
    auto* browseKey = new QPushButton(QStringLiteral("B&rowse..."), this);
    auto* copy = new QPushButton(QStringLiteral("&Copy"), this);
    copy->setObjectName(QStringLiteral("copy"));
    auto* renew = new QPushButton(QStringLiteral("Re&new..."), this);
    renew->setObjectName(QStringLiteral("renew"));
    for (QPushButton* button : {browseCert, browseKey, copy, renew})
        button->setAutoDefault(false);  // Return is OK's

    auto* form = new QFormLayout(this);
    form->addRow(m_enabled);
    form->addRow(QStringLiteral("&Address:"), m_address);
    form->addRow(QStringLiteral("TCP &port:"), m_port);
    form->addRow(QStringLiteral("C&ertificate file:"), withButton(m_cert, browseCert));
    form->addRow(QStringLiteral("&Key file:"), withButton(m_key, browseKey));
    form->addRow(new QLabel(QStringLiteral("Both files (PEM) for HTTPS, neither for HTTP."), this));
    form->addRow(m_browsersMayType);
    form->addRow(QStringLiteral("Access &link:"), withButton(m_link, copy, renew));
    form->addRow(new QLabel(QStringLiteral("Anyone with the link can watch. OK reopens the door at once;\n"
                                           "browsers watching now reconnect."),
                            this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    form->addRow(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CWebViewerDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &CWebViewerDlg::showHelp);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, &CWebViewerDlg::showHelp);
    connect(copy, &QPushButton::clicked, this, &CWebViewerDlg::copyLink);
    connect(renew, &QPushButton::clicked, this, &CWebViewerDlg::renewToken);
    connect(browseCert, &QPushButton::clicked, this, [this] { browse(m_cert, QStringLiteral("Certificate File")); });
    connect(browseKey, &QPushButton::clicked, this, [this] { browse(m_key, QStringLiteral("Key File")); });
    for (QLineEdit* edit : {m_address, m_port, m_cert, m_key})
        connect(edit, &QLineEdit::textChanged, this, &CWebViewerDlg::updateLink);
    updateLink();
}

WebSettings CWebViewerDlg::fields() const
{
    WebSettings chosen;
    chosen.port = static_cast<int>(ParseListenPort(m_port->text().trimmed()).value_or(0));
    chosen.address = m_address->text().trimmed().toStdString();
    chosen.token = m_settings.token;
    chosen.cert = m_cert->text().trimmed().toLocal8Bit().toStdString();
    chosen.key = m_key->text().trimmed().toLocal8Bit().toStdString();
    chosen.browsersMayType = m_browsersMayType->isChecked();
    return chosen;
}

void CWebViewerDlg::updateLink()
{
    const WebSettings chosen = fields();
    m_link->setText(chosen.port != 0 ? QString::fromStdString(WebLink(chosen)) : QString());
}

void CWebViewerDlg::copyLink() const
{
    QGuiApplication::clipboard()->setText(m_link->text());
}

void CWebViewerDlg::renewToken()
{
    if (tidewire::messageBox(QStringLiteral("Make a new access link? Links given out so far stop working once you press OK."),
                             MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    m_settings.token = NewWebToken();
    updateLink();
}

void CWebViewerDlg::browse(QLineEdit* file, const QString& caption)
{
    const QString chosen = QFileDialog::getOpenFileName(this, caption, file->text(),
                                                        QStringLiteral("PEM files (*.pem *.crt *.key);;All files (*)"));
    if (!chosen.isEmpty())
        file->setText(chosen);
}

void CWebViewerDlg::showHelp()
{
    ShowServerHelp("Watching in a browser.htm");
}

QString CWebViewerDlg::refusal(QWidget*& culprit) const
{
    const QString port = m_port->text().trimmed();
    if (m_enabled->isChecked() && !ParseListenPort(port)) {
        culprit = m_port;
        return QStringLiteral("\"%1\" is not a TCP port (1 to 65535).").arg(port);
    }
    const QString address = m_address->text().trimmed();
    if (!address.isEmpty() && QHostAddress(address).isNull()) {
        culprit = m_address;
        return QStringLiteral("\"%1\" is not a numeric IP address.").arg(address);
    }
    const QString cert = m_cert->text().trimmed();
    const QString key = m_key->text().trimmed();
    if (cert.isEmpty() != key.isEmpty()) {
        culprit = cert.isEmpty() ? m_cert : m_key;
        return QStringLiteral("HTTPS needs both files, the certificate and its key; for HTTP leave both empty.");
    }
    for (QLineEdit* file : {m_cert, m_key}) {
        const QString why = file->text().trimmed().isEmpty() ? QString() : unreadable(file->text().trimmed());
        if (!why.isEmpty()) {
            culprit = file;
            return why;
        }
    }
    return {};
}

void CWebViewerDlg::accept()
{
    QWidget* culprit = nullptr;
    if (const QString why = refusal(culprit); !why.isEmpty()) {
        tidewire::messageBox(why, MB_OK | MB_ICONWARNING);
        culprit->setFocus();
        return;
    }
    m_settings = fields();
    if (!m_enabled->isChecked())
        m_settings.port = 0;
    QDialog::accept();
}
