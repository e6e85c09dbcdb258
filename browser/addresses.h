#pragma once
// Every fixed address the browser windows use, in one place.
//
// The maker owns no real domain in this build, so its site, its feedback host and its
// contact address live under the reserved ".example" top-level domain. The portal,
// translation and search pages are real public pages.

#include <QString>

namespace addresses {

// The maker's site: its pages are the host plus a path, sent exactly as written.
inline constexpr const char *kMakerSite = "http://www.quorvel.example";
inline constexpr const char *kMakerHomeDefault = "http://www.quorvel.example/";
inline constexpr const char *kMakerCindervalePage = "http://www.quorvel.example/iview/";
// The single-pane window links the press page with a trailing slash, the multi-pane
// window without one; both are kept as written.
inline constexpr const char *kMakerPressPage = "http://www.quorvel.example/press/";
inline constexpr const char *kMakerPressPageNoSlash = "http://www.quorvel.example/press";
inline constexpr const char *kMakerDesignPage = "http://www.quorvel.example/design/";
inline constexpr const char *kMakerNewsPage = "http://www.quorvel.example/news/";
inline constexpr const char *kMakerFeedbackForm = "http://forms.quorvel-hosting.example/WebApps/byo.cgi?unique=806673";
inline constexpr const char *kMakerMail = "mailto:contact@quorvel.example";

// A web portal's home page (Search on the single-pane toolbar and the Go menus).
inline constexpr const char *kPortalPage = "https://www.yahoo.com/";
// A web translation service's home page (the last sub-browser's start page).
inline constexpr const char *kTranslationPage = "https://www.deepl.com/translator";
// The web view's own search page (GoSearch).
inline constexpr const char *kSearchPage = "https://duckduckgo.com/";
// Used when the host names no home page of its own.
inline constexpr const char *kOsMakerHomeFallback = "https://www.debian.org/";

// The maker's home page: kMakerHomeDefault unless replaced.
QString makerHome();
// Replaces the maker's home page for this process (tests and benchmarks point it at a
// local page); an empty text restores kMakerHomeDefault.
void setMakerHome(const QString &address);
// The operating system maker's home page: HOME_URL of /etc/os-release, or the fallback.
QString osMakerHome();
// Parses os-release text (KEY=value lines, values optionally quoted) for HOME_URL.
QString homeUrlFromOsRelease(const QString &osReleaseText);

} // namespace addresses
