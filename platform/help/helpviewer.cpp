// The help viewer window.
#include "platform/help/helpviewer.h"

#include "platform/help/helpbrowser.h"
#include "platform/help/sitemap.h"
#include "platform/help/topicurl.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tidewire::help {
namespace {

constexpr const char* kViewerTitle = "HTML Help";
constexpr int kObjectRole = Qt::UserRole;

QString fileName(const std::string& path)
{
    return QFileInfo(QString::fromLocal8Bit(path)).fileName();
}

QWidget* searchPane(QLineEdit*& field, QListWidget*& results, QPushButton*& button)
{
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    auto* row = new QHBoxLayout;
    field = new QLineEdit;
    field->setPlaceholderText("Words to find");
    button = new QPushButton("&List Topics");
    row->addWidget(field);
    row->addWidget(button);
    layout->addLayout(row);
    results = new QListWidget;
    layout->addWidget(results);
    return pane;
}

}  // namespace

HelpViewer::HelpViewer(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(kViewerTitle);
    resize(900, 640);

    QToolBar* toolbar = addToolBar("Navigation");
    toolbar->setObjectName("navigation");
    toolbar->setMovable(false);
    m_back = toolbar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), "&Back");
    m_forward = toolbar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), "&Forward");
    m_back->setShortcut(QKeySequence::Back);
    m_forward->setShortcut(QKeySequence::Forward);
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    m_contents = new QTreeWidget;
    m_contents->setHeaderHidden(true);
    QPushButton* listTopics = nullptr;
    QWidget* searchWidget = searchPane(m_searchField, m_searchResults, listTopics);
    m_tabs = new QTabWidget;
    m_tabs->addTab(m_contents, "&Contents");
    m_tabs->addTab(searchWidget, "&Search");

    m_browser = new HelpBrowser;
    auto* splitter = new QSplitter;
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});
    setCentralWidget(splitter);

    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpViewer::selectInContents);
    // A click, then a double click on the same entry, is one visit and not two in the history.
    const auto openEntry = [this](QTreeWidgetItem* item) {
        const QString object = item->data(0, kObjectRole).toString();
        if (object.toStdString() != objectPath(m_browser->source()))
            showTopic(object.toStdString());
    };
    connect(m_contents, &QTreeWidget::itemActivated, this, openEntry);
    connect(m_contents, &QTreeWidget::itemClicked, this, openEntry);
    connect(m_searchField, &QLineEdit::returnPressed, this, &HelpViewer::search);
    connect(listTopics, &QPushButton::clicked, this, &HelpViewer::search);
    connect(m_searchResults, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        showTopic(item->data(kObjectRole).toString().toStdString());
    });
}

HelpViewer::~HelpViewer() = default;

void HelpViewer::display(const std::string& location)
{
    const HelpLocation where = parseHelpLocation(location);
    if (!m_file || m_file->path() != where.file || m_file->status() != ChmFile::Status::Open)
        openFile(where.file);
    if (m_file->status() != ChmFile::Status::Open) {
        const QString name = QString::fromLocal8Bit(where.file);
        showMessage(m_file->status() == ChmFile::Status::NotCompiledHelp
                        ? QString("\"%1\" is not a compiled help file.").arg(name)
                        : QString("Cannot open the help file \"%1\": %2.")
                              .arg(name, QString::fromLocal8Bit(m_file->error())));
        return;
    }
    std::string topic = where.topic.empty() ? m_file->defaultTopic() : where.topic;
    if (topic.empty() && m_contents->topLevelItemCount() > 0)
        topic = m_contents->topLevelItem(0)->data(0, kObjectRole).toString().toStdString();
    showTopic(topic);
}

void HelpViewer::present(const std::string& location)
{
    display(location);
    show();
    raise();
    activateWindow();
}

void HelpViewer::search()
{
    m_searchResults->clear();
    if (!m_search)
        return;
    for (const TopicMatch& match : m_search->find(m_searchField->text())) {
        auto* item = new QListWidgetItem(match.title, m_searchResults);
        item->setData(kObjectRole, QString::fromStdString(match.object));
    }
}

void HelpViewer::openFile(const std::string& path)
{
    m_search.reset();
    m_browser->setFile(nullptr);
    m_browser->clearHistory();
    m_contents->clear();
    m_searchResults->clear();
    m_file = std::make_unique<ChmFile>(path);
    if (m_file->status() != ChmFile::Status::Open) {
        setWindowTitle(kViewerTitle);
        return;
    }
    m_browser->setFile(m_file.get());
    m_search = std::make_unique<TopicSearch>(*m_file);
    setWindowTitle(m_file->title().empty() ? fileName(path) : QString::fromStdString(m_file->title()));
    if (const std::optional<std::string> sitemap = m_file->read(m_file->contentsFile()))
        fillContents(nullptr, parseSitemap(QString::fromUtf8(*sitemap)));
    m_contents->expandAll();
}

void HelpViewer::showMessage(const QString& message)
{
    m_browser->setHtml("<p>" + message.toHtmlEscaped() + "</p>");
}

void HelpViewer::showTopic(const std::string& object)
{
    if (!m_file || m_file->status() != ChmFile::Status::Open || object.empty())
        return;
    m_browser->setSource(topicUrl(object), QTextDocument::HtmlResource);
}

void HelpViewer::followLink(const QUrl& url)
{
    // Only links inside the help file are followed; a web address is not the help's to open.
    const QUrl target = m_browser->source().resolved(url);
    if (isTopicUrl(target))
        m_browser->setSource(target, QTextDocument::HtmlResource);
}

void HelpViewer::fillContents(QTreeWidgetItem* parent, const std::vector<ContentsEntry>& entries)
{
    for (const ContentsEntry& entry : entries) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_contents);
        item->setText(0, entry.name);
        if (!entry.local.isEmpty())
            item->setData(0, kObjectRole, QString::fromStdString(linkedObject("/", entry.local)));
        fillContents(item, entry.children);
    }
}

void HelpViewer::selectInContents(const QUrl& url)
{
    const QString object = QString::fromStdString(objectPath(url));
    for (QTreeWidgetItemIterator it(m_contents); *it; ++it) {
        if ((*it)->data(0, kObjectRole).toString() == object) {
            m_contents->setCurrentItem(*it);
            return;
        }
    }
}

}  // namespace tidewire::help
