// The help viewer window: contents tree and full-text search on the left, the topic on the right,
// back and forward in the toolbar. It shows one compiled help file at a time; a file it cannot
// read, or a topic the file lacks, gets a short message in the topic pane instead.
#pragma once

#include "platform/help/chmfile.h"
#include "platform/help/topicsearch.h"

#include <QMainWindow>

#include <memory>
#include <string>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tidewire::help {

class HelpBrowser;
struct ContentsEntry;

class HelpViewer : public QMainWindow {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);
    ~HelpViewer() override;

    // Shows "FILE.chm::/TOPIC.htm" ("FILE.chm" alone: the file's default topic).
    void display(const std::string& location);
    // What a call for help does: display, then the window shown, raised and made active.
    void present(const std::string& location);

    HelpBrowser* browser() const { return m_browser; }
    QTreeWidget* contents() const { return m_contents; }
    QLineEdit* searchField() const { return m_searchField; }
    QListWidget* searchResults() const { return m_searchResults; }
    QAction* backAction() const { return m_back; }
    QAction* forwardAction() const { return m_forward; }

    // Runs the search for the text in the search field.
    void search();

private:
    void openFile(const std::string& path);
    void showMessage(const QString& message);
    void showTopic(const std::string& object);
    void followLink(const QUrl& url);
    void fillContents(QTreeWidgetItem* parent, const std::vector<ContentsEntry>& entries);
    void selectInContents(const QUrl& url);

    std::unique_ptr<ChmFile> m_file;
    std::unique_ptr<TopicSearch> m_search;
    HelpBrowser* m_browser = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTreeWidget* m_contents = nullptr;
    QLineEdit* m_searchField = nullptr;
    QListWidget* m_searchResults = nullptr;
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
};

}  // namespace tidewire::help
