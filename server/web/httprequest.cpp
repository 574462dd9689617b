// Request heads are read strictly: one request line, headers of "Name: value", nothing else.
#include "server/web/httprequest.h"

#include <algorithm>
#include <cctype>

namespace {

bool sameWordIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Whether a comma-separated header value lists `token` ("Connection: keep-alive, Upgrade").
bool listsToken(std::string_view value, std::string_view token)
{
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        if (sameWordIgnoringCase(trimmed(value.substr(0, comma)), token))
            return true;
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    }
    return false;
}

}  // namespace

std::size_t httpHeadEnd(std::string_view received)
{
    const std::size_t end = received.find("\r\n\r\n");
    return end == std::string_view::npos ? end : end + 4;
}

std::optional<HttpRequest> parseHttpHead(std::string_view head)
{
    std::size_t lineEnd = head.find("\r\n");
    if (lineEnd == std::string_view::npos)
        return std::nullopt;
    const std::string_view requestLine = head.substr(0, lineEnd);
    const std::size_t firstSpace = requestLine.find(' ');
    const std::size_t lastSpace = requestLine.rfind(' ');
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace
        || requestLine.substr(lastSpace + 1).substr(0, 7) != "HTTP/1.")
        return std::nullopt;
    HttpRequest request;
    request.method = requestLine.substr(0, firstSpace);
    const std::string_view target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    if (target.empty() || target.front() != '/')
        return std::nullopt;
    const std::size_t question = target.find('?');
    request.path = target.substr(0, question);
    if (question != std::string_view::npos)
        request.query = target.substr(question + 1);

    bool upgrade = false, connectionUpgrade = false;
    for (std::size_t at = lineEnd + 2; at < head.size(); at = lineEnd + 2) {
        lineEnd = head.find("\r\n", at);
        if (lineEnd == std::string_view::npos)
            return std::nullopt;
        const std::string_view line = head.substr(at, lineEnd - at);
        if (line.empty())
            break;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return std::nullopt;
        const std::string_view name = line.substr(0, colon), value = trimmed(line.substr(colon + 1));
        if (sameWordIgnoringCase(name, "Upgrade"))
            upgrade = listsToken(value, "websocket");
        else if (sameWordIgnoringCase(name, "Connection"))
            connectionUpgrade = listsToken(value, "upgrade");
    }
    request.upgradeToWebSocket = upgrade && connectionUpgrade;
    return request;
}

std::optional<std::string> queryValue(std::string_view query, std::string_view name)
{
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const std::size_t equals = pair.find('=');
        if (pair.substr(0, equals) == name)
            return std::string(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    }
    return std::nullopt;
}

bool sameSecret(std::string_view secret, std::string_view given)
{
    // Every byte of the secret is looked at whatever `given` holds, so the time taken tells
    // nothing about how much of it was right.
    unsigned difference = secret.size() == given.size() ? 0u : 1u;
    for (std::size_t i = 0; i < secret.size(); ++i) {
        const unsigned char other = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        difference |= static_cast<unsigned char>(secret[i]) ^ other;
    }
    return difference == 0 && !secret.empty();
}

std::string httpResponse(int status, std::string_view reason, std::string_view contentType, std::string_view body)
{
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
    out += "Content-Type: " + std::string(contentType) + "\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    // The token is in the page's address: no other site may learn it, and no cache keeps it.
    out += "Cache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\n";
    out += "Connection: close\r\n\r\n";
    out += body;
    return out;
}
