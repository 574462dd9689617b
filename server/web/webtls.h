// The browser door's TLS: the certificate and private key files of [Web] read into a server
// configuration. A file that is missing or holds no certificate or key gives its cause, so the
// door stays shut rather than opening in plain HTTP.
#pragma once

#include <QSslConfiguration>

#include <optional>
#include <string>

// The server side of TLS with that certificate (PEM, the chain after it) and key (PEM, RSA, EC
// or DSA, without a pass phrase); nothing, with the cause in `error`, when they can't be had.
std::optional<QSslConfiguration> LoadWebTls(const std::string& certFile, const std::string& keyFile, std::string& error);
