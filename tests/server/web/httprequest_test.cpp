// The door's HTTP as tables: request heads, the query's token, the secret's comparison.
#include "server/web/httprequest.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpRequest, HeadsAsTheirTable)
{
    struct Case {
        const char* head;
        bool valid;
        const char* method;
        const char* path;
        const char* query;
        bool upgrade;
    } cases[] = {
        {"GET /?token=abc HTTP/1.1\r\nHost: x\r\n\r\n", true, "GET", "/", "token=abc", false},
        {"GET /socket?token=a&b=c HTTP/1.1\r\nUpgrade: websocket\r\nConnection: keep-alive, Upgrade\r\n\r\n",
         true, "GET", "/socket", "token=a&b=c", true},
        {"GET /socket HTTP/1.1\r\nupgrade: WebSocket\r\n\r\n", true, "GET", "/socket", "", false},
        {"POST /x HTTP/1.0\r\n\r\n", true, "POST", "/x", "", false},
        {"GET / HTTP/2\r\n\r\n", false, "", "", "", false},
        {"GET http://x/ HTTP/1.1\r\n\r\n", false, "", "", "", false},
        {"GET / HTTP/1.1\r\nno colon\r\n\r\n", false, "", "", "", false},
        {"GET /\r\n\r\n", false, "", "", "", false},
    };
    for (const Case& c : cases) {
        const auto request = parseHttpHead(c.head);
        ASSERT_EQ(c.valid, request.has_value()) << c.head;
        if (!request)
            continue;
        EXPECT_EQ(c.method, request->method) << c.head;
        EXPECT_EQ(c.path, request->path) << c.head;
        EXPECT_EQ(c.query, request->query) << c.head;
        EXPECT_EQ(c.upgrade, request->upgradeToWebSocket) << c.head;
    }
}

TEST(HttpRequest, HeadEndsAtTheBlankLine)
{
    EXPECT_EQ(std::string::npos, httpHeadEnd("GET / HTTP/1.1\r\nHost: x\r\n"));
    EXPECT_EQ(std::string("GET / HTTP/1.1\r\n\r\n").size(), httpHeadEnd("GET / HTTP/1.1\r\n\r\nmore"));
}

TEST(HttpRequest, QueryValues)
{
    EXPECT_EQ("abc", queryValue("token=abc", "token"));
    EXPECT_EQ("abc", queryValue("x=1&token=abc&y", "token"));
    EXPECT_EQ("", queryValue("token", "token"));
    EXPECT_FALSE(queryValue("tokens=abc&xtoken=abc", "token"));
    EXPECT_FALSE(queryValue("", "token"));
}

TEST(HttpRequest, SecretsCompareWhole)
{
    EXPECT_TRUE(sameSecret("0123abcd", "0123abcd"));
    for (const char* given : {"", "0123abc", "0123abcde", "0123abce", "1123abcd", "0123ABCD"})
        EXPECT_FALSE(sameSecret("0123abcd", given)) << given;
    EXPECT_FALSE(sameSecret("", ""));  // no token, no door
}

TEST(HttpRequest, ResponsesCloseAndSayTheirLength)
{
    EXPECT_EQ("HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 0\r\n"
              "Cache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\n"
              "Connection: close\r\n\r\n",
              httpResponse(403, "Forbidden"));
}

}  // namespace
