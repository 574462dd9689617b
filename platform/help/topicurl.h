// Where a help call points: "FILE.chm::/TOPIC.htm" split into file and topic, and the "chm:" URLs
// the viewer shows topics under, so links resolve like paths inside the compiled file.
#pragma once

#include <QUrl>

#include <string>

namespace tidewire::help {

struct HelpLocation {
    std::string file;   // the .chm, as given (bytes of a file name)
    std::string topic;  // an object path ("/Introducing Tidewire.htm"), "" for the file's default
};

// Splits at the first "::"; a topic without a leading '/' gets one.
HelpLocation parseHelpLocation(const std::string& location);

// "chm:/Introducing%20Tidewire.htm" for the object "/Introducing Tidewire.htm", and back; an
// anchor ("/Topic.htm#part") goes on the URL and is not part of the object path.
QUrl topicUrl(const std::string& objectPath);
bool isTopicUrl(const QUrl& url);
std::string objectPath(const QUrl& url);

// The object a link (href or src) in the topic at `from` points to; "" for a link that leaves the
// help file (another scheme) or names only an anchor of the same topic.
std::string linkedObject(const std::string& from, const QString& link);

}  // namespace tidewire::help
