// Resources from the compiled help file.
#include "platform/help/helpbrowser.h"

#include "platform/help/chmfile.h"
#include "platform/help/topicurl.h"

#include <QFileInfo>
#include <QTextDocument>

namespace tidewire::help {

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // Links are followed by the viewer, which keeps other schemes out of the help pane.
    setOpenLinks(false);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& url)
{
    if (!isTopicUrl(url) || !m_file)
        return {};
    const std::string object = objectPath(url);
    const std::optional<std::string> bytes = m_file->read(object);
    if (type == QTextDocument::HtmlResource) {
        if (!bytes)
            return missingTopicPage(QString::fromStdString(object),
                                    QString::fromLocal8Bit(m_file->path()));
        return QString::fromUtf8(*bytes);
    }
    if (!bytes)
        return {};
    return QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
}

QString missingTopicPage(const QString& topic, const QString& file)
{
    const QString message = QStringLiteral("The topic \"%1\" is not in the help file \"%2\".")
                                .arg(topic, QFileInfo(file).fileName());
    return "<html><head><title>Topic not found</title></head><body><p>" + message.toHtmlEscaped()
           + "</p></body></html>";
}

}  // namespace tidewire::help
