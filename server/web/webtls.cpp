// Certificates and keys through QSslCertificate and QSslKey, whichever TLS backend Qt has.
#include "server/web/webtls.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

namespace {

std::optional<QByteArray> readAll(const std::string& path, std::string& error)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = "cannot read \"" + path + "\": " + file.errorString().toStdString();
        return std::nullopt;
    }
    return file.readAll();
}

}  // namespace

std::optional<QSslConfiguration> LoadWebTls(const std::string& certFile, const std::string& keyFile, std::string& error)
{
    if (certFile.empty() || keyFile.empty()) {
        error = "HTTPS needs both Cert and Key";
        return std::nullopt;
    }
    if (!QSslSocket::supportsSsl()) {
        error = "this Qt has no TLS backend";
        return std::nullopt;
    }
    const std::optional<QByteArray> certBytes = readAll(certFile, error);
    if (!certBytes)
        return std::nullopt;
    const QList<QSslCertificate> chain = QSslCertificate::fromData(*certBytes, QSsl::Pem);
    if (chain.isEmpty() || chain.front().isNull()) {
        error = "\"" + certFile + "\" holds no PEM certificate";
        return std::nullopt;
    }
    const std::optional<QByteArray> keyBytes = readAll(keyFile, error);
    if (!keyBytes)
        return std::nullopt;
    QSslKey key;
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa})
        if (key = QSslKey(*keyBytes, algorithm, QSsl::Pem, QSsl::PrivateKey); !key.isNull())
            break;
    if (key.isNull()) {
        error = "\"" + keyFile + "\" holds no PEM private key without a pass phrase";
        return std::nullopt;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);  // browsers bring no certificate
    return configuration;
}
