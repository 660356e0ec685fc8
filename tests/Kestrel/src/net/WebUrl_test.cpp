#include "Kestrel/src/net/WebUrl.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrel {
namespace {

// What a log line may show of a URL, and which URLs count as the web.
TEST(WebUrl, LogFormAndWebCheck) {
    struct Case {
        const char* url;
        const char* logged;
        bool web;
    } cases[] = {
        {"http://127.0.0.1:1/sample/status?session=secret", "http://127.0.0.1:1/sample/status", true},
        {"https://user:password@example.com/a/b#part", "https://example.com/a/b", true},
        {"HTTPS://Example.com", "https://Example.com/", true},
        // A transfer takes a URL without a scheme as http, and so does the log.
        {"example.com/x?y=1", "http://example.com/x", false},
        {"file:///etc/passwd", "file:///etc/passwd", false},
        {"javascript:alert(1)", "(not a URL)", false},
        {"", "(not a URL)", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(urlForLog(c.url), c.logged) << c.url;
        EXPECT_EQ(isWebUrl(c.url), c.web) << c.url;
    }
}

}  // namespace
}  // namespace kestrel
