// The About box, laid out in dialog units: icon, version text and the OK button.
#include "server/aboutdlg.h"

#include "platform/framework/dialogunits.h"
#include "server/serverimages.h"

#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    using tidewire::fromDialogUnits;
    setWindowTitle(QStringLiteral("About Tidewire Server"));
    const QFont dialogFont = font();
    setFixedSize(fromDialogUnits(dialogFont, 0, 0, 235, 55).size());

    auto* icon = new QLabel(this);
    const QRect iconRect = fromDialogUnits(dialogFont, 11, 17, 20, 20);
    icon->setGeometry(iconRect);
    icon->setPixmap(programIcon().pixmap(iconRect.size()));

    auto* text = new QLabel(QStringLiteral("Tidewire Server Version 1.0, Build 5"), this);
    text->setGeometry(fromDialogUnits(dialogFont, 40, 10, 188, 8));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(fromDialogUnits(dialogFont, 178, 34, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
