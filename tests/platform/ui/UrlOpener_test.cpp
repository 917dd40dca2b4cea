/*
 * Checks that openWebAddress passes an address to the opener installed by setUrlOpener only for
 * http or https with a host, and returns whether it did so. Upper-case schemes and surrounding
 * spaces are accepted. Empty text, local paths, programs, other schemes and hostless or relative
 * http forms are refused without calling the opener.
 */
#include "platform/ui/UrlOpener.h"

#include <gtest/gtest.h>

#include <QtCore/QList>

TEST(UrlOpener, OpensOnlyWebAddresses)
{
    QList<QUrl> opened;
    setUrlOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    const struct {
        const char* address;
        bool opens;
    } cases[] = {
        {"http://maps.example.test/p?q=1&r=2", true},
        {"https://example.test/", true},
        {"HTTPS://Example.test/x", true},
        {"  http://example.test/  ", true},
        {"", false},
        {" ", false},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"calc.exe", false},
        {"C:\\Windows\\system32\\cmd.exe", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.test", false},
        {"ftp://example.test/", false},
        {"http:///no-host", false},
        {"http:relative", false},
        {"app:close", false},
    };
    for (const auto& c : cases) {
        opened.clear();
        EXPECT_EQ(openWebAddress(QString::fromUtf8(c.address)), c.opens) << c.address;
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.address;
    }
    // Removes the opener, whose lambda captures the local list by reference and would outlive it
    // otherwise.
    setUrlOpener({});
}
