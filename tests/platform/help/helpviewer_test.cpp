// The help viewer's window in an offscreen application, as the viewer process shows it for each
// call for help: it opens the topic, follows links, goes back and forward, searches, shows its own
// message for what it cannot show, and a later call reuses the window.
#include "platform/help/helpviewer.h"
#include "tests/support/support.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTextBrowser>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// The path exactly as both programs build it: their folder, "/", the file, the topic.
std::string programsHelpPath(const std::string& topic = "::/Introducing Tidewire.htm")
{
    return tidewire::test::builtProgram("Tidewire Help.chm") + topic;
}

class HelpViewerWindow : public ::testing::Test {
protected:
    void TearDown() override { delete window.data(); }

    // The viewer's one window, made by the first call.
    QWidget* open(const std::string& path)
    {
        if (!window) {
            window = new tidewire::help::HelpViewer;
            window->setAttribute(Qt::WA_DeleteOnClose);
        }
        static_cast<tidewire::help::HelpViewer*>(window.data())->present(path);
        return window;
    }
    QTextBrowser* browser() const { return window->findChild<QTextBrowser*>(); }
    QString documentTitle() const
    {
        return browser()->document()->metaInformation(QTextDocument::DocumentTitle);
    }
    QString shownText() const { return browser()->toPlainText(); }
    QAction* action(const QString& text) const
    {
        for (QAction* a : window->findChildren<QAction*>())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    QPointer<QWidget> window;
};

TEST_F(HelpViewerWindow, TheProgramsPathOpensTheIntroduction)
{
    ASSERT_TRUE(open(programsHelpPath()));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Tidewire Help");
    EXPECT_EQ(documentTitle(), "Introducing Tidewire");
    EXPECT_TRUE(shownText().contains("TCP port 5023"));
    const auto* contents = window->findChild<QTreeWidget*>();
    ASSERT_TRUE(contents);
    EXPECT_GE(contents->topLevelItemCount(), 8);
    ASSERT_TRUE(contents->currentItem());
    EXPECT_EQ(contents->currentItem()->text(0), "Introducing Tidewire");
}

TEST_F(HelpViewerWindow, ImagesComeOutOfTheFile)
{
    ASSERT_TRUE(open(programsHelpPath()));
    const QVariant image = browser()->loadResource(QTextDocument::ImageResource,
                                                   QUrl("chm:/images/overview.png"));
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(image.toByteArray()));
    EXPECT_GT(picture.width(), 100);
}

TEST_F(HelpViewerWindow, LinksBackAndForward)
{
    ASSERT_TRUE(open(programsHelpPath()));
    QAction* back = action("&Back");
    QAction* forward = action("&Forward");
    ASSERT_TRUE(back && forward);
    EXPECT_FALSE(back->isEnabled());

    emit browser()->anchorClicked(QUrl("Server%20Window.htm"));
    EXPECT_EQ(documentTitle(), "The server window and its menus");
    emit browser()->anchorClicked(QUrl("Troubleshooting.htm#dropped"));
    EXPECT_EQ(documentTitle(), "Troubleshooting");
    emit browser()->anchorClicked(QUrl("https://example.org/"));
    EXPECT_EQ(documentTitle(), "Troubleshooting");  // a web address is not followed

    ASSERT_TRUE(back->isEnabled());
    back->trigger();
    EXPECT_EQ(documentTitle(), "The server window and its menus");
    back->trigger();
    EXPECT_EQ(documentTitle(), "Introducing Tidewire");
    EXPECT_FALSE(back->isEnabled());
    ASSERT_TRUE(forward->isEnabled());
    forward->trigger();
    EXPECT_EQ(documentTitle(), "The server window and its menus");
}

TEST_F(HelpViewerWindow, ContentsAndSearchOpenTopics)
{
    ASSERT_TRUE(open(programsHelpPath()));
    auto* contents = window->findChild<QTreeWidget*>();
    QTreeWidgetItem* client = contents->findItems("The client and KeyGuard", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_TRUE(client);
    emit contents->itemActivated(client, 0);
    EXPECT_EQ(documentTitle(), "The client and KeyGuard");

    auto* field = window->findChild<QLineEdit*>();
    auto* results = window->findChild<QListWidget*>();
    ASSERT_TRUE(field && results);
    field->setText("dialout");
    emit field->returnPressed();
    ASSERT_GE(results->count(), 1);
    QListWidgetItem* device = results->findItems("Putting a device behind COM1", Qt::MatchExactly).value(0);
    ASSERT_TRUE(device);
    emit results->itemActivated(device);
    EXPECT_EQ(documentTitle(), "Putting a device behind COM1");

    field->setText("nosuchwordanywhere");
    emit field->returnPressed();
    EXPECT_EQ(results->count(), 0);
}

TEST_F(HelpViewerWindow, WhatCannotBeShownGetsAMessage)
{
    tidewire::test::TempPrefix folder;
    const std::string garbage = folder.file("garbage.chm");
    std::ofstream(garbage) << "definitely not an ITSF file\n";
    const struct {
        std::string path;
        const char* message;
    } cases[] = {
        {folder.file("Tidewire Help.chm") + "::/Introducing Tidewire.htm", "No such file or directory"},
        {programsHelpPath("::/No Such Topic.htm"), "The topic \"/No Such Topic.htm\" is not in the help file"},
        {garbage + "::/Introducing Tidewire.htm", "is not a compiled help file"},
        {programsHelpPath(), "TCP port 5023"},  // and the good file again in the same window
    };
    for (const auto& c : cases) {
        QWidget* shown = open(c.path);
        ASSERT_TRUE(shown) << c.path;
        EXPECT_TRUE(shown->isVisible());
        EXPECT_TRUE(shownText().contains(QString::fromUtf8(c.message))) << c.path << "\n" << shownText().toStdString();
    }
}

TEST_F(HelpViewerWindow, ASecondCallRaisesTheSameWindow)
{
    QWidget* first = open(programsHelpPath());
    ASSERT_TRUE(first);
    first->hide();
    QWidget* second = open(programsHelpPath("::/Client.htm"));
    EXPECT_EQ(second, first);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(documentTitle(), "The client and KeyGuard");

    // Closed, it is gone; the next call makes a new one.
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    ASSERT_TRUE(open(programsHelpPath()));
    EXPECT_EQ(documentTitle(), "Introducing Tidewire");
}

}  // namespace
