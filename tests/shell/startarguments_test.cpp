// The command line's interpretation: one address or Internet shortcut, else refused.

#include "shell/startarguments.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

using startarguments::StartRequest;
using Kind = StartRequest::Kind;

TEST(StartArgumentsTest, OneAddressOrShortcutBrowsesAnythingElseIsRefused)
{
    // The files the reader can see, keyed by path; the shortcuts differ in key case, blanks around
    // "=", scheme, and whether a URL= line is present.
    const QMap<QString, QByteArray> files{
        {"/home/u/Favorites/News.url", "[InternetShortcut]\r\nURL=https://news.example/today\r\nIconIndex=0\r\n"},
        {"/home/u/lower.url", "[InternetShortcut]\nurl = http://example.org/\n"},
        {"/home/u/local.url", "[InternetShortcut]\nURL=file:///home/u/page.html\n"},
        {"/home/u/script.url", "[InternetShortcut]\nURL=javascript:alert(1)\n"},
        {"/home/u/nourl.url", "[InternetShortcut]\nIconFile=x.ico\n"},
        {"/home/u/notes.txt", "just some text"},
    };
    // Returns nullopt for any path not in the map, as for a file that cannot be read.
    const auto reader = [&](const QString &path) -> std::optional<QByteArray> {
        if (!files.contains(path))
            return std::nullopt;
        return files.value(path);
    };
    struct Case {
        QStringList args;
        Kind kind;
        QString address;   // for Browse
        QString inMessage; // for Refused: a part of the message
    };
    // No arguments give Launcher; a single http, https or file address is taken as given, case
    // included; a shortcut's URL= value becomes the address. More than one argument, a bare
    // scheme, other schemes, missing files, shortcuts without a usable URL= line, options and
    // empty text are refused.
    const Case cases[] = {
        {{}, Kind::Launcher, {}, {}},
        {{"http://example.org/a?b=c"}, Kind::Browse, "http://example.org/a?b=c", {}},
        {{"HTTPS://Example.org/"}, Kind::Browse, "HTTPS://Example.org/", {}},
        {{"file:///tmp/page.html"}, Kind::Browse, "file:///tmp/page.html", {}},
        {{"/home/u/Favorites/News.url"}, Kind::Browse, "https://news.example/today", {}},
        {{"/home/u/lower.url"}, Kind::Browse, "http://example.org/", {}},
        {{"/home/u/local.url"}, Kind::Browse, "file:///home/u/page.html", {}},
        {{"http://a.example/", "http://b.example/"}, Kind::Refused, {}, "one address or Internet shortcut at a time"},
        {{"http://"}, Kind::Refused, {}, "\"http://\""},
        {{"ftp://example.org/file"}, Kind::Refused, {}, "nor a file that can be read"},
        {{"javascript:alert(1)"}, Kind::Refused, {}, "nor a file that can be read"},
        {{"/home/u/missing.url"}, Kind::Refused, {}, "\"/home/u/missing.url\""},
        {{"/home/u/script.url"}, Kind::Refused, {}, "URL= line holds no http, https or file address"},
        {{"/home/u/nourl.url"}, Kind::Refused, {}, "no URL= line"},
        {{"/home/u/notes.txt"}, Kind::Refused, {}, "not an Internet shortcut"},
        {{"--help"}, Kind::Refused, {}, "give an http, https or file address"},
        {{""}, Kind::Refused, {}, "give an http, https or file address"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const StartRequest r = startarguments::interpretStartArguments(c.args, reader);
        EXPECT_EQ(r.kind, c.kind);
        // The address is checked for every kind, so Launcher and Refused results must leave it
        // empty.
        EXPECT_EQ(r.address, c.address);
        if (c.kind == Kind::Refused) {
            EXPECT_TRUE(r.message.contains(c.inMessage)) << r.message.toStdString();
            // Every refusal message, whatever its cause, ends with the same closing sentence.
            EXPECT_TRUE(r.message.endsWith(QLatin1String("The launcher opens instead."))) << r.message.toStdString();
        }
    }
}

} // namespace
