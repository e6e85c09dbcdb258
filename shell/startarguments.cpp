#include "shell/startarguments.h"

#include "platform/forms.h"
#include "platform/webview.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <QUrl>

namespace startarguments {

namespace {

constexpr qint64 kMaxShortcutBytes = 64 * 1024;

// An address the browser may be started on: http and https with a host, or file.
// Other schemes (javascript:, data:, ...) from a file someone sent are refused.
std::optional<QString> browsableAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    const int colon = trimmed.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    const QString scheme = trimmed.left(colon).toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("file"))
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || (scheme != QLatin1String("file") && url.host().isEmpty()))
        return std::nullopt;
    return trimmed;
}

// The value of the first URL= line (the key in any case, blanks allowed around the
// "="), if any.
std::optional<QString> shortcutUrl(const QByteArray &content)
{
    for (const QByteArray &raw : content.split('\n')) {
        const int equals = raw.indexOf('=');
        if (equals > 0 && raw.left(equals).trimmed().compare("URL", Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(raw.mid(equals + 1)).trimmed();
    }
    return std::nullopt;
}

StartRequest refused(const QString &message) { return {StartRequest::Kind::Refused, {}, message}; }

} // namespace

StartRequest interpretStartArguments(const QStringList &arguments, const FileReader &readFile)
{
    if (arguments.isEmpty())
        return {};
    if (arguments.size() > 1)
        return refused(QStringLiteral("Cindervale Aurevo opens one address or Internet shortcut at a time; it was "
                                      "given %1. The launcher opens instead.")
                           .arg(arguments.size()));
    const QString argument = arguments.front();
    if (auto address = browsableAddress(argument))
        return {StartRequest::Kind::Browse, *address, {}};

    const QString notUsable = QStringLiteral("Cindervale Aurevo cannot open \"%1\": %2 The launcher opens instead.");
    if (argument.trimmed().isEmpty() || argument.startsWith(QLatin1Char('-')))
        return refused(notUsable.arg(argument, QStringLiteral("give an http, https or file address, or an Internet "
                                                               "shortcut file.")));
    const std::optional<QByteArray> content = readFile ? readFile(argument) : std::nullopt;
    if (!content)
        return refused(notUsable.arg(argument, QStringLiteral("it is not an http, https or file address, nor a file "
                                                               "that can be read.")));
    const std::optional<QString> url = shortcutUrl(*content);
    if (!url)
        return refused(notUsable.arg(argument, QStringLiteral("it is not an Internet shortcut (it has no URL= line).")));
    if (auto address = browsableAddress(*url))
        return {StartRequest::Kind::Browse, *address, {}};
    return refused(notUsable.arg(argument, QStringLiteral("its URL= line holds no http, https or file address.")));
}

std::optional<QByteArray> readShortcutFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxShortcutBytes)
        return std::nullopt;
    return file.read(kMaxShortcutBytes);
}

void startSuite(const StartRequest &request)
{
    forms::runtime().show(QStringLiteral("Form12"));
    if (request.kind == StartRequest::Kind::Launcher || !forms::runtime().loadedForm(QStringLiteral("Form12")))
        return;
    // From the event loop: the launcher paints first, and a modal loop does not run
    // inside the caller's start-up code.
    QTimer::singleShot(0, qApp, [request] {
        auto &rt = forms::runtime();
        if (request.kind == StartRequest::Kind::Refused) {
            forms::MsgBox(request.message);
            return;
        }
        forms::Form *browser = rt.form(QStringLiteral("Form7"));
        if (!browser)
            return;
        // Its load handler has asked for the home page; this address replaces it.
        if (auto *view = browser->widget()->findChild<platform::WebView *>(QStringLiteral("WebBrowser1")))
            view->Navigate(request.address);
        rt.show(browser, forms::ShowStyle::Modal);
    });
}

} // namespace startarguments
