/*
 * Tests webViewUrl, which turns the text typed into an address box into the URL a web view loads,
 * and isMailtoAddress, which decides whether an address goes to the mail program. A local resolve
 * function maps drive C: under /srv/c and no other drive. The cases cover blank input, drive
 * paths, path normalisation, a bare host name getting http, and mailto detection.
 */
#include "platform/webaddress.h"

#include <gtest/gtest.h>

using platform::isMailtoAddress;
using platform::webViewUrl;

namespace {

// Drive C: stands for /srv/c; any other drive for nothing.
std::optional<QString> resolve(const QString &drivePath)
{
    // mid(3) drops "C:" and the separator after it, so "C:\windows\temp" becomes
    // "/srv/c/windows/temp".
    if (drivePath.startsWith(QLatin1String("C:"), Qt::CaseInsensitive))
        return QStringLiteral("/srv/c/") + drivePath.mid(3).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return std::nullopt;
}

struct AddressCase {
    const char *typed;
    const char *url;
};

TEST(WebAddress, TypedTextBecomesTheUrlTheViewLoads)
{
    const AddressCase cases[] = {
        {"", "about:blank"},
        {"   ", "about:blank"},
        {"C:\\windows\\temp", "file:///srv/c/windows/temp"},
        {"  c:\\My Documents  ", "file:///srv/c/My Documents"},
        {"Q:\\nothing\\here", "file:///Q:/nothing/here"}, // nothing stands for Q: the view says not found
        {"/tmp/../etc/./hosts", "file:///etc/hosts"},
        {"www.example.org/a?b=1", "http://www.example.org/a?b=1"},
        {" https://example.org/x ", "https://example.org/x"},
    };
    for (const AddressCase &c : cases)
        EXPECT_EQ(webViewUrl(QString::fromUtf8(c.typed), resolve).toString(QUrl::PrettyDecoded), QString::fromUtf8(c.url))
            << c.typed;
}

TEST(WebAddress, MailtoInAnyCaseAndWithBlanksGoesToTheMailProgram)
{
    EXPECT_TRUE(isMailtoAddress(QStringLiteral("mailto:a@example.org")));
    EXPECT_TRUE(isMailtoAddress(QStringLiteral("  MailTo:a@example.org ")));
    EXPECT_FALSE(isMailtoAddress(QStringLiteral("http://mailto:a@example.org")));
    EXPECT_FALSE(isMailtoAddress(QStringLiteral("mailto")));
}

} // namespace
