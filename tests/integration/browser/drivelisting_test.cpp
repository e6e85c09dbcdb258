// The multi-pane window's drive list on the real engine: the value "&Go There" hands
// to the view, in the list's own form, shows that drive's folder listing.

#include "browser/addresses.h"
#include "browser/browserforms.h"
#include "browser/form1.h"
#include "platform/enginewebview.h"
#include "platform/forms.h"
#include "platform/hostsystem.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The engine's sandbox refuses to run as root (CI); only then is it turned off, for
// these tests, before the engine starts.
const bool g_sandboxChecked = [] {
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}();

// The page's text, read through the engine (empty while nothing has rendered).
QString pageText(platform::WebView *view)
{
    auto *engine = qobject_cast<platform::EngineWebView *>(view);
    if (!engine || !engine->page())
        return {};
    QString text;
    bool done = false;
    engine->page()->toPlainText([&](const QString &t) {
        text = t;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        return QStringLiteral("(the page text did not arrive)");
    return text;
}

bool showsWithin(platform::WebView *view, const QString &marker)
{
    return QTest::qWaitFor([&] { return pageText(view).contains(marker); }, 30000);
}

void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(DriveListingTest, DriveListValueNavigatedShowsThatDrivesListing)
{
    QTemporaryDir floppy, disk;
    ASSERT_TRUE(floppy.isValid() && disk.isValid());
    touch(floppy.filePath(QStringLiteral("floppy-marker.txt")));
    touch(disk.filePath(QStringLiteral("disk-marker.txt")));
    touch(disk.filePath(QStringLiteral("home.html")));
    // Keep the first view off the network: the maker's home page is a local file.
    addresses::setMakerHome(QUrl::fromLocalFile(disk.filePath(QStringLiteral("home.html"))).toString());

    platform::setHostSystem(std::make_shared<platform::HostSystem>(
        std::vector<platform::HostSystem::Place>{{QStringLiteral("A:\\"), floppy.path()},
                                                 {QStringLiteral("C:\\"), disk.path()}},
        std::vector<platform::HostSystem::Program>{}, QStringList{QStringLiteral("a:"), QStringLiteral("c: [system]")},
        QString()));
    platform::installEngineWebViews(QUrl(QString::fromLatin1(addresses::kSearchPage)));
    registerBrowserForms();
    forms::runtime().setEndHandler([] {});

    auto *w = forms::runtime().get<Form1>();
    forms::runtime().show(w);
    w->SSTab1->setCurrentIndex(2);

    // The labelled entry, as the list shows it.
    ASSERT_EQ(w->Drive1->currentText(), QStringLiteral("c: [system]"));
    EXPECT_TRUE(showsWithin(w->WebBrowser4, QStringLiteral("disk-marker.txt"))) << "start page c:\\";

    w->Drive1->setCurrentIndex(0);
    QTest::mouseClick(w->Command8, Qt::LeftButton);
    EXPECT_TRUE(showsWithin(w->WebBrowser4, QStringLiteral("floppy-marker.txt")));

    w->Drive1->setCurrentIndex(1);
    QTest::mouseClick(w->Command8, Qt::LeftButton);
    EXPECT_TRUE(showsWithin(w->WebBrowser4, QStringLiteral("disk-marker.txt")));
    EXPECT_EQ(w->SSTab1->currentIndex(), 2);

    forms::runtime().end();
    addresses::setMakerHome({});
}
