// The client's two dialogs with the font they get here: every text fits its label, and no label
// runs into the control beside it or out of the dialog.
#include "client/aboutdlg.h"
#include "client/serverinfodlg.h"
#include "tests/support/support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

void expectTextsFit(const QDialog& dialog)
{
    const auto labels = dialog.findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    for (const QLabel* label : labels) {
        if (label->text().isEmpty())
            continue;  // the icon
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_GE(label->width(), label->sizeHint().width());
        EXPECT_TRUE(dialog.rect().contains(label->geometry()));
        for (const QWidget* other : dialog.findChildren<QWidget*>()) {
            if (other != label && (qobject_cast<const QLineEdit*>(other) || qobject_cast<const QPushButton*>(other))) {
                EXPECT_FALSE(label->geometry().intersects(other->geometry())) << other->metaObject()->className();
            }
        }
    }
}

TEST(ClientDialogs, TheServerInfoLabelAndTheAboutLinesShowTheirWholeText)
{
    const tidewire::test::TempPrefix prefix;  // the system's D-Bus out of reach: nothing is announced
    CServerInfoDlg serverInfo;
    expectTextsFit(serverInfo);
    EXPECT_EQ(nullptr, serverInfo.findChild<QTreeWidget*>()) << "no server announced, no list";
    CAboutDlg about;
    expectTextsFit(about);
}

}  // namespace
