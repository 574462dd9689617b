// Help locations and chm: URLs.
#include "platform/help/topicurl.h"

namespace tidewire::help {
namespace {
constexpr const char* kScheme = "chm";
}

HelpLocation parseHelpLocation(const std::string& location)
{
    const std::size_t separator = location.find("::");
    if (separator == std::string::npos)
        return {location, {}};
    std::string topic = location.substr(separator + 2);
    if (!topic.empty() && topic[0] != '/')
        topic.insert(0, "/");
    return {location.substr(0, separator), topic};
}

QUrl topicUrl(const std::string& objectPath)
{
    QUrl url;
    url.setScheme(kScheme);
    const std::size_t anchor = objectPath.find('#', 1);
    url.setPath(QString::fromStdString(objectPath.substr(0, anchor)), QUrl::DecodedMode);
    if (anchor != std::string::npos)
        url.setFragment(QString::fromStdString(objectPath.substr(anchor + 1)), QUrl::DecodedMode);
    return url;
}

bool isTopicUrl(const QUrl& url)
{
    return url.scheme() == kScheme;
}

std::string objectPath(const QUrl& url)
{
    return url.path(QUrl::FullyDecoded).toStdString();
}

std::string linkedObject(const std::string& from, const QString& link)
{
    const QUrl target = topicUrl(from).resolved(QUrl(link));
    if (!isTopicUrl(target) || link.startsWith('#'))
        return {};
    return objectPath(target);
}

}  // namespace tidewire::help
