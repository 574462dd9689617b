// The About box, laid out in dialog units: icon, version, what the program does, OK.
#include "client/aboutdlg.h"

#include "client/programicon.h"
#include "platform/base/version.h"
#include "platform/framework/dialogunits.h"

#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    using tidewire::fromDialogUnits;
    setWindowTitle(QStringLiteral("About Tidewire Client"));
    setModal(true);
    const QFont dialogFont = font();
    setFixedSize(fromDialogUnits(dialogFont, 0, 0, 235, 55).size());

    auto* icon = new QLabel(this);
    const QRect iconRect = fromDialogUnits(dialogFont, 11, 17, 20, 20);
    icon->setGeometry(iconRect);
    icon->setPixmap(programIcon().pixmap(iconRect.size()));

    auto* version = new QLabel(QStringLiteral("Tidewire Client Version 1.0, Build 7"), this);
    version->setGeometry(fromDialogUnits(dialogFont, 40, 10, 165, 8));
    // The second line: this build's version and what the program is for, wider than the first
    // line's 119 units so that the sentence fits.
    auto* purpose = new QLabel(QStringLiteral("Version " TIDEWIRE_VERSION ", relays a serial terminal to many screens"), this);
    purpose->setGeometry(fromDialogUnits(dialogFont, 40, 25, 188, 8));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(fromDialogUnits(dialogFont, 178, 34, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    tidewire::widenToText(this, {version, purpose}, {ok});
}
