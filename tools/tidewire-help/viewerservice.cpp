// Claiming the socket under a lock, and one location per connection.
#include "tools/tidewire-help/viewerservice.h"

#include "platform/base/filedescriptor.h"
#include "platform/base/prefix.h"
#include "platform/help/viewerchannel.h"

#include <QLocalSocket>

#include <fcntl.h>
#include <memory>
#include <sys/file.h>

namespace {

std::string folderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

}  // namespace

ViewerService::ViewerService()
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* connection = m_server.nextPendingConnection())
            take(connection);
    });
}

bool ViewerService::claim(const std::string& location)
{
    const std::string path = tidewire::help::viewerSocketPath();
    tidewire::makeFolders(folderOf(path));
    // Viewers that start together (two quick calls for help) take turns here, so the first
    // listens and the others hand their location to it.
    const tidewire::FileDescriptor lock = tidewire::openRegularFile(path + ".lock", O_RDWR | O_CREAT, 0600);
    if (lock)
        flock(lock.get(), LOCK_EX);
    if (tidewire::help::handToRunningViewer(location, path) != 0)
        return false;
    // What is left there is the socket of a viewer that ended without closing it.
    QLocalServer::removeServer(QString::fromLocal8Bit(path));
    if (!m_server.listen(QString::fromLocal8Bit(path)))
        qWarning("tidewire-help: cannot listen at %s: %s", path.c_str(), qPrintable(m_server.errorString()));
    return true;
}

void ViewerService::stop()
{
    m_server.close();
}

void ViewerService::take(QLocalSocket* connection)
{
    connection->setParent(this);
    const auto location = std::make_shared<QByteArray>();
    const auto tooLong = [location] {
        return static_cast<std::size_t>(location->size()) > tidewire::help::kMaxLocationBytes;
    };
    const auto read = [connection, location, tooLong] {
        *location += connection->readAll();
        if (tooLong())
            connection->abort();
    };
    connect(connection, &QLocalSocket::readyRead, this, read);
    connect(connection, &QLocalSocket::disconnected, this, [this, connection, location, read, tooLong] {
        read();
        if (!tooLong())
            emit locationArrived(*location);
        connection->deleteLater();
    });
}
