// The little HTTP the browser door speaks: a request head parsed (method, path, query, whether it
// asks for a WebSocket), the query's token, a secret compared in constant time, and whole
// responses. Plain C++, no sockets.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct HttpRequest {
    std::string method;
    std::string path;
    std::string query;  // after '?', as sent
    bool upgradeToWebSocket = false;
};

// A head longer than this is refused before it is whole.
constexpr std::size_t kMaxHttpHead = 8192;

// Where the head ends ("\r\n\r\n" included) in what came so far; npos while it is not whole.
std::size_t httpHeadEnd(std::string_view received);
// Nothing for a head that is no HTTP/1.x request.
std::optional<HttpRequest> parseHttpHead(std::string_view head);
// The value of `name` in a query ("a=1&token=x"); nothing when it is absent.
std::optional<std::string> queryValue(std::string_view query, std::string_view name);
// Whether `given` equals `secret`, taking the same time whatever `given` holds.
bool sameSecret(std::string_view secret, std::string_view given);
// A whole response that closes the connection.
std::string httpResponse(int status, std::string_view reason, std::string_view contentType = "text/plain; charset=utf-8",
                         std::string_view body = {});
