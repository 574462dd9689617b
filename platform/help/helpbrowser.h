// The topic pane: a text browser whose documents, images and style sheets come out of the open
// compiled help file under chm: URLs. A topic the file lacks shows a short page saying so.
#pragma once

#include <QTextBrowser>

namespace tidewire::help {

class ChmFile;

class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent = nullptr);

    // The file topics are read from; null shows nothing.
    void setFile(const ChmFile* file) { m_file = file; }

    QVariant loadResource(int type, const QUrl& url) override;

private:
    const ChmFile* m_file = nullptr;
};

// The page shown in place of a topic the file lacks.
QString missingTopicPage(const QString& topic, const QString& file);

}  // namespace tidewire::help
