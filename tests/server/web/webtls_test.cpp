// HTTPS on the browser door: with [Web] Cert and Key the page and the WebSocket come over TLS to a
// client that checks the certificate, plain HTTP gets nothing; files that are missing or wrong
// keep the door shut with their cause. The key and certificate are made for the test by openssl.
#include "server/web/httprequest.h"
#include "server/web/webviewer.h"
#include "tests/server/web/webfixture.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include <fstream>

namespace tidewire::test {
namespace {

// A self-signed certificate for 127.0.0.1 and its key, in `folder`; false when openssl failed.
bool makeCertificate(const std::string& folder)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
                   "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                   "-keyout", QString::fromStdString(folder + "/key.pem"), "-out", QString::fromStdString(folder + "/cert.pem")});
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

// A client that trusts only that certificate and checks the name in it.
QSslConfiguration trusting(const std::string& certFile)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(QSslCertificate::fromPath(QString::fromStdString(certFile)));
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

class WebTls : public WebViewer {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(makeCertificate(prefix.path())) << "openssl req failed";
        WebViewer::SetUp();
    }
    std::string moreIni() const override
    {
        return "Cert=" + prefix.file("cert.pem") + "\nKey=" + prefix.file("key.pem") + "\n";
    }
    // What the door answers over TLS, the certificate checked.
    std::string secureExchange(const std::string& request)
    {
        QSslSocket socket;
        socket.setSslConfiguration(trusting(prefix.file("cert.pem")));
        bool refused = false;
        QObject::connect(&socket, &QSslSocket::sslErrors, [&](const QList<QSslError>&) { refused = true; });
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), kPort);
        EXPECT_TRUE(pumpUntil([&] { return socket.isEncrypted() || refused; }));
        EXPECT_FALSE(refused) << "the certificate was not accepted";
        return exchange(socket, request);
    }
};

TEST_F(WebTls, ThePageAndTheWebSocketComeOverTlsAndPlainHttpGetsNothing)
{
    EXPECT_TRUE(view->GetWebViewer()->secure());
    const std::string page = secureExchange("GET /?token=" + kToken + " HTTP/1.1\r\n\r\n");
    EXPECT_EQ(0u, page.rfind("HTTP/1.1 200 OK\r\n", 0)) << page.substr(0, 200);
    EXPECT_NE(std::string::npos, page.find("new WebSocket("));
    EXPECT_EQ(httpResponse(403, "Forbidden"), secureExchange("GET / HTTP/1.1\r\n\r\n"));

    deviceWrite("\x1b[2J\x1b[Hsecure");
    ASSERT_TRUE(pumpUntil([&] { return serverLine(0).rfind("secure", 0) == 0; }));
    QWebSocket browser;
    browser.setSslConfiguration(trusting(prefix.file("cert.pem")));
    QStringList messages;
    QObject::connect(&browser, &QWebSocket::textMessageReceived, [&](const QString& text) { messages << text; });
    browser.open(QUrl(QString::fromStdString("wss://127.0.0.1:" + std::to_string(kPort) + "/socket?token=" + kToken)));
    ASSERT_TRUE(pumpUntil([&] { return !messages.isEmpty(); })) << browser.errorString().toStdString();
    EXPECT_TRUE(messages[0].contains("\"text\":\"secure ")) << messages[0].left(200).toStdString();

    // A plain request is not answered: the connection ends without a byte of HTTP.
    const std::string plain = exchange("GET /?token=" + kToken + " HTTP/1.1\r\n\r\n");
    EXPECT_EQ(std::string::npos, plain.find("HTTP/1.1")) << plain.substr(0, 200);
    EXPECT_EQ(1u, view->GetWebViewer()->viewers());
}

// The door itself with files that cannot serve: it does not open, and says why.
class WebTlsFiles : public InProcessServer {};

TEST_F(WebTlsFiles, MissingOrWrongFilesKeepTheDoorShutWithTheirCause)
{
    ASSERT_TRUE(makeCertificate(prefix.path()));
    const std::string cert = prefix.file("cert.pem"), key = prefix.file("key.pem"), junk = prefix.file("junk.pem");
    std::ofstream(junk) << "-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----\n";
    struct Case {
        std::string cert, key, cause;
    } cases[] = {
        {cert, "", "HTTPS needs both Cert and Key"},
        {"", key, "HTTPS needs both Cert and Key"},
        {prefix.file("none.pem"), key, "cannot read \"" + prefix.file("none.pem") + "\""},
        {cert, prefix.file("none.pem"), "cannot read \"" + prefix.file("none.pem") + "\""},
        {key, key, "\"" + key + "\" holds no PEM certificate"},
        {cert, junk, "\"" + junk + "\" holds no PEM private key"},
        {cert, cert, "\"" + cert + "\" holds no PEM private key"},
    };
    for (const Case& c : cases) {
        WebSettings settings;
        settings.port = kPort;
        settings.token = kToken;
        settings.cert = c.cert;
        settings.key = c.key;
        CWebViewer door(settings, "page", [] { return std::string(); });
        std::string error;
        EXPECT_FALSE(door.listen(error)) << c.cert << " " << c.key;
        EXPECT_NE(std::string::npos, error.find(c.cause)) << error;
        EXPECT_EQ(0, error.rfind("HTTPS: ", 0)) << error;
        EXPECT_EQ(0, door.port()) << "nothing listens";
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), kPort);
        EXPECT_FALSE(probe.waitForConnected(5000)) << "the door is shut";
    }
    WebSettings good;
    good.port = kPort;
    good.token = kToken;
    good.cert = cert;
    good.key = key;
    CWebViewer door(good, "page", [] { return std::string(); });
    std::string error;
    EXPECT_TRUE(door.listen(error)) << error;
    EXPECT_TRUE(door.secure());
}

}  // namespace
}  // namespace tidewire::test
