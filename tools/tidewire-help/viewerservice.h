// The running viewer's side of the help channel: it takes the user's viewer socket unless a viewer
// already runs there, and announces each location that comes in.
#pragma once

#include <QLocalServer>
#include <QObject>

#include <string>

class QLocalSocket;

class ViewerService : public QObject {
    Q_OBJECT
public:
    ViewerService();

    // True when this process is now the viewer. False when another viewer of the user runs,
    // which `location` was handed to.
    bool claim(const std::string& location);
    // Stops taking locations; the next program's call starts a new viewer.
    void stop();

signals:
    void locationArrived(const QByteArray& location);

private:
    void take(QLocalSocket* connection);

    QLocalServer m_server;
};
