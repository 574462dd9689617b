#include "tests/server/helpcall.h"

#include "platform/help/viewerchannel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <gtest/gtest.h>

namespace tidewire::test {

std::string helpLocationAskedBy(const std::function<void()>& ask)
{
    QLocalServer viewer;
    EXPECT_TRUE(viewer.listen(QString::fromStdString(help::viewerSocketPath()))) << viewer.errorString().toStdString();
    ask();
    if (!viewer.waitForNewConnection(20000))
        return {};
    QLocalSocket* call = viewer.nextPendingConnection();
    QByteArray location;
    while (call->waitForReadyRead(20000))
        location += call->readAll();
    location += call->readAll();
    return location.toStdString();
}

}  // namespace tidewire::test
