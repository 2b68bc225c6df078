/*
 * Pins down the text functions for addresses and cookies: host, port, path, file name, header
 * value and the merging of cookie lists. The tests are tables or direct calls without any server,
 * and a failing table row prints its address or name. MergeCookies also rewrites both of its
 * arguments, so its test checks them along with the returned text.
 */
#include <gtest/gtest.h>

#include "core/net/cookie_text.h"
#include "core/net/url_parts.h"

namespace lanyue {
namespace {

TEST(UrlParts, Host) {
    struct Case {
        const char* address;
        // `lastTwo` shortens the host to its last two labels; `keepPort` leaves a port written in
        // the address attached.
        bool lastTwo, keepPort;
        const char* host;
    };
    // The scheme may be missing, and the host comes back in lower case. With lastTwo,
    // a.b.example.com becomes example.com, while localhost, having a single label, stays whole.
    const Case cases[] = {
        {"http://www.Example.com/a/b", false, false, "www.example.com"},
        {"www.example.com", false, false, "www.example.com"},
        {"example.com:8080/x", false, false, "example.com"},
        {"HTTPS://Host.example.com/x", false, false, "host.example.com"},
        {"https://a.b.example.com:8443/x", false, false, "a.b.example.com"},
        {"https://a.b.example.com:8443/x", false, true, "a.b.example.com:8443"},
        {"https://a.b.example.com:8443/x", true, false, "example.com"},
        {"https://a.b.example.com:8443/x", true, true, "example.com:8443"},
        {"http://example.com", true, false, "example.com"},
        {"http://localhost/", true, false, "localhost"},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlHost(c.address, c.lastTwo, c.keepPort), c.host) << c.address;
}

TEST(UrlParts, PortAndPath) {
    struct Case {
        const char* address;
        int port;
        const char* path;
    };
    // Without a port in the address the scheme decides: 443 for https in any letter case, 80 for
    // http or no scheme. The path keeps its case and its query, and an address without one gives
    // "/".
    const Case cases[] = {
        {"example.com", 80, "/"},
        {"example.com/p/q", 80, "/p/q"},
        {"http://example.com", 80, "/"},
        {"http://example.com:8080", 8080, "/"},
        {"https://example.com/", 443, "/"},
        {"HTTPS://Example.com/Down/ROM.zip?a=B", 443, "/Down/ROM.zip?a=B"},
        {"https://host.example.com:8443/x/y", 8443, "/x/y"},
        {"http://127.0.0.1:5000/list-169-1-3-1-1-1", 5000, "/list-169-1-3-1-1-1"},
        // What is not a port number reads as 0, which no connection accepts.
        {"http://example.com:99999999999/x", 0, "/x"},
        {"http://example.com:65536/x", 0, "/x"},
        {"http://example.com:-8080/x", 0, "/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlPort(c.address), c.port) << c.address;
        EXPECT_EQ(UrlPath(c.address), c.path) << c.address;
    }
}

TEST(UrlParts, WithoutTrailingSlashes) {
    // Every slash at the end goes, so a text that is only a slash comes out empty.
    const struct {
        const char* address;
        const char* base;
    } cases[] = {
        {"http://example.com", "http://example.com"},
        {"http://example.com/", "http://example.com"},
        {"http://example.com///", "http://example.com"},
        {"http://example.com/a/b/", "http://example.com/a/b"},
        {"http://example.com/a//b", "http://example.com/a//b"},  // only the end is cut
        {"/", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WithoutTrailingSlashes(c.address), c.base) << c.address;
}

TEST(UrlParts, TextAfterColon) {
    // The cut is at the first colon, so later ones stay in the value. Blanks and tabs around the
    // value are dropped, and a line without a colon gives empty text.
    EXPECT_EQ(TextAfterColon("Location:  http://x.com/y \t"), "http://x.com/y");
    EXPECT_EQ(TextAfterColon("Set-Cookie: a=b:c"), "a=b:c");
    EXPECT_EQ(TextAfterColon("no colon here"), "");
    EXPECT_EQ(TextAfterColon("Name:   "), "");
}

TEST(Cookies, Name) {
    // The name ends at the first "=" and is trimmed; an item without "=" is all name.
    EXPECT_EQ(CookieName(" sid =abc"), "sid");
    EXPECT_EQ(CookieName("flag"), "flag");
    EXPECT_EQ(CookieName("a=b=c"), "a");
}

TEST(Cookies, Merge) {
    struct Case {
        const char* name;
        // `merged` is expected both as the result and in the first argument. `newAfter` is what
        // the second argument holds afterwards, joined by ";" without a blank.
        std::string cookies, newCookies, merged, newAfter;
    };
    // In the fifth row sid is marked as deleted and drops out, v=2 goes in front and the old u=1
    // follows, giving "v=2; u=1", while the new text keeps the mark as "sid=deleted;v=2". Old
    // cookies are reduced to the first of each name, but new ones collapse only when name and
    // value are both equal.
    const Case cases[] = {
        {"new value replaces old of the same name, new ones first", "a=1; b=2", "b=3", "b=3; a=1", "b=3"},
        {"no new cookies", "a=1; b=2", "", "a=1; b=2", ""},
        {"no old cookies", "", "x=1; y=2", "x=1; y=2", "x=1;y=2"},
        {"deleted cookie goes", "sid=abc; u=1", "sid=deleted", "u=1", "sid=deleted"},
        {"deleted wins over the old value and is not kept", "u=1", "sid=deleted; v=2", "v=2; u=1",
         "sid=deleted;v=2"},
        {"blanks removed from both texts", "a = 1", "b = 2", "b=2; a=1", "b=2"},
        {"old duplicates by name keep the first", "a=1; a=2", "", "a=1", ""},
        {"new cookies of one name are all kept", "", "x=1; x=2", "x=1; x=2", "x=1;x=2"},
        {"exact duplicates collapse", "", "x=1; x=1", "x=1", "x=1;x=1"},
        {"items without a value", "flag; a=1", "flag", "flag; a=1", "flag"},
        {"name compare is exact", "A=1", "a=2", "a=2; A=1", "a=2"},
    };
    for (const auto& c : cases) {
        // Copies, because MergeCookies writes to both arguments and the table is const.
        std::string cookies = c.cookies, fresh = c.newCookies;
        std::string result = MergeCookies(cookies, fresh);
        EXPECT_EQ(result, c.merged) << c.name;
        EXPECT_EQ(cookies, c.merged) << c.name;
        EXPECT_EQ(fresh, c.newAfter) << c.name;
    }
}

}  // namespace
}  // namespace lanyue

namespace lanyue {
namespace {

TEST(UrlFileName, LastPathComponentWithEscapesUndone) {
    // Query and fragment are cut before the last slash is sought, so the slash in "?x=/y" does not
    // count. An escape without two hex digits stays as written. An address with only a host has no
    // file name, so "h" is not taken for one.
    const std::pair<std::string, std::string> cases[] = {
        {"http://h/a/miui_MI2_3.11.22_4.1.zip", "miui_MI2_3.11.22_4.1.zip"},
        {"http://h/a/b%20c.zip?x=/y#z", "b c.zip"},
        {"http://h", ""},
        {"http://h/dir/", ""},
        {"folder/name.tgz", "name.tgz"},
        {"http://h/bad%zz%4", "bad%zz%4"},
    };
    for (const auto& [address, name] : cases) EXPECT_EQ(UrlFileName(address), name) << address;
}

}  // namespace
}  // namespace lanyue
