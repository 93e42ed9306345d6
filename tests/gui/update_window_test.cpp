// The background update check with its poll, the start-up offer of a newer
// version, opening the download address and the restart's own arguments.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <memory>

#include "app/palette.h"
#include "app/restart.h"
#include "gui/dialogs_support.h"
#include "gui/gui_support.h"
#include "i18n/messages.h"
#include "gui/update/update_poll.h"
#include "gui/update/update_window.h"

namespace elvarin {
namespace {

using testing::feed;
using testing::RecordingOpener;
using testing::ScopedEnv;
using testing::ScopedFeed;
using testing::TempDir;

// Runs the update check on feeds that the tests supply and follows the answer to the handler, the
// offer window and the address that is opened. Answers arrive through Qt's event loop, so the
// tests wait with qWaitFor, which keeps that loop running, for at most WAIT_MS milliseconds. A
// feed must stay in scope until its check has answered. RecordingOpener collects the opened
// addresses, so tests can compare them. The last test covers the program's own path and arguments,
// which a restart needs.
constexpr int WAIT_MS = 20000;

TEST(UpdatePoll, DeliversOneResultOnTheInterfaceThread) {
    TempDir dir;
    ScopedFeed f(dir, feed("1.0.3"));
    int calls = 0;
    UpdateResult got;
    bool on_ui_thread = false;
    // The handler writes to locals by reference, so the test must not end normally before it has
    // run.
    run_update_check([&](const UpdateResult& r) {
        ++calls;
        got = r;
        on_ui_thread = QThread::currentThread() == qApp->thread();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, WAIT_MS));
    // Several more poll periods: the result is handed over once only.
    QTest::qWait(4 * UPDATE_POLL_MS);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(on_ui_thread);
    // The feed names the running version, 1.0.3, and an equal version counts as up to date.
    EXPECT_EQ(got.state, STATE_UPTODATE);
    EXPECT_EQ(got.latest, "1.0.3");
}

TEST(UpdatePoll, AFailingHandlerIsSwallowedAndCalledOnce) {
    TempDir dir;
    ScopedFeed f(dir, feed("1.0.4"));
    int calls = 0;
    run_update_check([&](const UpdateResult&) {
        // Counted before the throw; otherwise the wait below would never see the call.
        ++calls;
        throw std::runtime_error("handler failed");
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, WAIT_MS));
    QTest::qWait(3 * UPDATE_POLL_MS);
    EXPECT_EQ(calls, 1);
}

TEST(UpdatePoll, EndsSilentlyWhenItsWindowIsGone) {
    TempDir dir;
    ScopedFeed f(dir, feed("1.0.4"));
    // Both counters live outside the inner block, so a late call after the owner's end would still
    // have a valid one to raise.
    int dropped = 0, delivered = 0;
    {
        auto owner = std::make_unique<QWidget>();
        // The owner is destroyed right after the start, with no events handled in between, so the
        // answer can only come back once its window is gone.
        run_update_check([&](const UpdateResult&) { ++dropped; }, owner.get());
    }
    // A second check on the same feed, started after: once it is back, the
    // first has had every chance to deliver.
    run_update_check([&](const UpdateResult&) { ++delivered; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered > 0; }, WAIT_MS));
    QTest::qWait(2 * UPDATE_POLL_MS);
    EXPECT_EQ(dropped, 0);
}

// What the start-up check shows for each kind of feed.
struct StartupCase {
    // Also the last part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::optional<std::string> body;  // nothing: the feed cannot be read
    const char* state;
    // Whether an UpdateWindow must exist under the owner once the handler has run.
    bool window;
};

class StartupCheck : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupCheck, OnlyANewerVersionOpensTheWindow) {
    const StartupCase& c = GetParam();
    TempDir dir;
    // Without a body the feed is built from the directory alone, the offline case. The pointer
    // keeps either kind alive until the answer is in.
    std::unique_ptr<ScopedFeed> f = c.body ? std::make_unique<ScopedFeed>(dir, *c.body) : std::make_unique<ScopedFeed>(dir);
    // Without this, a value set in the surrounding environment could skip the check.
    ScopedEnv allow("ELVARIN_NO_UPDATE_CHECK", std::nullopt);
    QWidget owner;
    std::optional<UpdateResult> seen;
    // True means a check was started; on false the wait below would only run out.
    ASSERT_TRUE(startup_check_update(&owner, [&](const UpdateResult& r) { seen = r; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.has_value(); }, WAIT_MS));
    EXPECT_EQ(seen->state, c.state);
    // The window is looked for as a child of the owner, and it must already be there when the
    // handler is called.
    EXPECT_EQ(owner.findChildren<UpdateWindow*>().size(), c.window ? 1u : 0u);
}

// Against the running 1.0.3, only 1.0.4 opens a window. "V15" is no offer although 15 is the
// larger number, and "1.0.4-beta" is an error, not a newer version.
INSTANTIATE_TEST_SUITE_P(Feeds, StartupCheck,
                         ::testing::Values(StartupCase{"newer", feed("1.0.4"), STATE_NEWER, true},
                                           StartupCase{"same", feed("1.0.3"), STATE_UPTODATE, false},
                                           StartupCase{"older", feed("1.0.2"), STATE_UPTODATE, false},
                                           StartupCase{"old_numbering", feed("V15"), STATE_UPTODATE, false},
                                           StartupCase{"unreadable_version", feed("1.0.4-beta"), STATE_ERROR, false},
                                           StartupCase{"not_an_object", std::string("[1, 2]"), STATE_ERROR, false},
                                           StartupCase{"offline", std::nullopt, STATE_ERROR, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Runs the start-up check on `body` and returns the update window it opened.
UpdateWindow* offer_for(QWidget& owner, const TempDir& dir, const std::string& body) {
    // Feed and variable are undone on return, which is early enough because the wait below has
    // ended by then.
    ScopedFeed f(dir, body);
    ScopedEnv allow("ELVARIN_NO_UPDATE_CHECK", std::nullopt);
    bool done = false;
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns a pointer.
    EXPECT_TRUE(startup_check_update(&owner, [&](const UpdateResult&) { done = true; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, WAIT_MS));
    // Null when no window was opened, so callers check it before use.
    return owner.findChild<UpdateWindow*>();
}

TEST(UpdateWindowOffer, ShowsBothVersionsAndDownloadOpensTheCheckedAddress) {
    TempDir dir;
    RecordingOpener opener;
    QWidget owner;
    // The QPointer turns null when the window is deleted, which the last check of this test waits
    // for.
    QPointer<UpdateWindow> w = offer_for(owner, dir, feed("1.0.4", "https://download.elvarin.app/setup-1.0.4.exe"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QString::fromStdString(t("update_dialog_title")));
    EXPECT_EQ(w->heading()->text(), "New version available");
    EXPECT_EQ(w->message()->text(), "Elvarin 1.0.4 is available (current version: 1.0.3).");
    EXPECT_EQ(w->download_button()->text(), "Download");
    EXPECT_EQ(w->later_button()->text(), "Later");
    EXPECT_FALSE(w->isModal());
    EXPECT_TRUE(w->isVisible());
    EXPECT_GE(w->width(), 420);
    EXPECT_EQ(w->heading()->font().pointSize(), 14);
    EXPECT_TRUE(w->heading()->font().bold());
    EXPECT_EQ(w->message()->font().pointSize(), 10);
    EXPECT_TRUE(w->download_button()->font().bold());
    EXPECT_FALSE(w->later_button()->font().bold());
    // Style sheet colours reach the palette only when the widget is polished, so this comes before
    // the colour is read.
    w->heading()->ensurePolished();
    EXPECT_EQ(w->heading()->palette().color(w->heading()->foregroundRole()).name(), CYAN);
    // Not resizable.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_TRUE(opener.opened.empty());

    w->download_button()->click();
    // Stops here when nothing was opened, as the next line reads the first entry.
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], "https://download.elvarin.app/setup-1.0.4.exe");
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 2000)) << "the window stays open after Download";
}

TEST(UpdateWindowOffer, AForeignAddressOpensTheMakersHomePage) {
    TempDir dir;
    RecordingOpener opener;
    QWidget owner;
    // The host begins with elvarin.app but belongs to another domain, so comparing only the
    // beginning would let it through.
    UpdateWindow* w = offer_for(owner, dir, feed("2.0.0", "https://elvarin.app.evil.example/setup.exe"));
    ASSERT_NE(w, nullptr);
    w->download_button()->click();
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], FALLBACK_DOWNLOAD_URL);
}

TEST(UpdateWindowOffer, LaterAndEscapeCloseWithoutOpeningAnything) {
    RecordingOpener opener;
    QWidget owner;
    // The window is opened directly, so this test needs neither a feed nor a wait for an answer.
    QPointer<UpdateWindow> later = show_update_dialog(&owner, "1.0.4", "https://elvarin.app/");
    later->later_button()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return later.isNull(); }, 2000));

    QPointer<UpdateWindow> escaped = show_update_dialog(&owner, "1.0.4", "https://elvarin.app/");
    QTest::keyClick(escaped.data(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return escaped.isNull(); }, 2000));
    // The opener has been recording since the start, so this covers both ways of closing.
    EXPECT_TRUE(opener.opened.empty());
}

TEST(UpdateWindowOffer, NoUpdateCheckSkipsTheCheckForAnyNonEmptyValue) {
    TempDir dir;
    ScopedFeed f(dir, feed("1.0.4"));
    QWidget owner;
    // "0" is in the list because only emptiness counts, not the meaning of the value.
    for (const char* value : {"1", "yes", "0"}) {
        ScopedEnv skip("ELVARIN_NO_UPDATE_CHECK", std::string(value));
        // The counter is compared with its earlier value, since other tests in the same process
        // may have raised it.
        const int before = update_checks_started();
        EXPECT_FALSE(startup_check_update(&owner)) << value;
        EXPECT_EQ(update_checks_started(), before) << value;
    }
    // Set but empty: the check runs.
    ScopedEnv empty("ELVARIN_NO_UPDATE_CHECK", std::string());
    bool done = false;
    const int before = update_checks_started();
    EXPECT_TRUE(startup_check_update(&owner, [&](const UpdateResult&) { done = true; }));
    EXPECT_EQ(update_checks_started(), before + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, WAIT_MS));
    // Exactly one window: the three skipped calls left none behind.
    EXPECT_EQ(owner.findChildren<UpdateWindow*>().size(), 1u);
}

TEST(UpdateWindowOffer, TheMainWindowOffersANewerVersionAfterStartUp) {
    TempDir dir;
    ScopedFeed f(dir, feed("1.0.4"));
    ScopedEnv allow("ELVARIN_NO_UPDATE_CHECK", std::nullopt);
    testing::Harness h;
    h.win->show();
    // Feed and environment are set up before this call, since the check it leads to depends on
    // both.
    h.win->schedule_startup_tasks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.win->findChild<UpdateWindow*>() != nullptr; }, WAIT_MS));
    UpdateWindow* w = h.win->findChild<UpdateWindow*>();
    EXPECT_EQ(w->message()->text(), "Elvarin 1.0.4 is available (current version: 1.0.3).");
    EXPECT_EQ(w->parentWidget(), h.win.get());
}

TEST(OpenUpdateUrl, OnlyTheMakersHttpsAddressesAreOpened) {
    struct Case {
        const char* given;
        const char* opened;
    };
    // Letter case in the host and an explicit port 443 are accepted, and the address is passed on.
    // Plain http, a user name before the host, other schemes and an empty text all lead to the
    // fallback.
    const Case cases[] = {
        {"", FALLBACK_DOWNLOAD_URL},
        {"https://download.elvarin.app/setup.exe", "https://download.elvarin.app/setup.exe"},
        {"https://WWW.Elvarin.App:443/dl", "https://WWW.Elvarin.App:443/dl"},
        {"http://elvarin.app/setup.exe", FALLBACK_DOWNLOAD_URL},
        {"https://user@elvarin.app/", FALLBACK_DOWNLOAD_URL},
        {"file:///etc/passwd", FALLBACK_DOWNLOAD_URL},
        {"javascript:alert(1)", FALLBACK_DOWNLOAD_URL},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so the count of one below belongs to this address alone.
        RecordingOpener opener;
        open_update_url(c.given);
        ASSERT_EQ(opener.opened.size(), 1u) << c.given;
        EXPECT_EQ(QUrl(QString::fromStdString(opener.opened[0])), QUrl(QString::fromUtf8(c.opened))) << c.given;
    }
}

TEST(OpenUpdateUrl, ABrowserThatDoesNotStartIsIgnored) {
    const UrlOpener saved = url_opener();
    int calls = 0;
    // url_opener() gives access to the opener in use, so assigning to it replaces the one
    // open_update_url calls.
    url_opener() = [&](const QUrl&) -> bool {
        ++calls;
        throw std::runtime_error("no browser");
    };
    EXPECT_NO_THROW(open_update_url("https://elvarin.app/"));
    // Put back before the test ends, because the replacement refers to the local counter.
    url_opener() = saved;
    EXPECT_EQ(calls, 1);
}

TEST(Restart, KnowsItsOwnExecutableAndArguments) {
    EXPECT_TRUE(can_restart());
    const std::vector<std::string> args = own_arguments();
    ASSERT_FALSE(args.empty());
    // Searched for within the text, since the first argument may carry a path before the name.
    EXPECT_NE(args[0].find("test_gui"), std::string::npos) << args[0];
    EXPECT_EQ(std::filesystem::path(own_executable()).filename(), "test_gui");
    // The options this test program was started with come back whole.
    const std::string filter = GTEST_FLAG_GET(filter);
    // "*" is the default filter, in which case there may be no such option to find.
    if (filter != "*") {
        // The option must come back as one entry, for example "--gtest_filter=Restart.*", though
        // GoogleTest removes its own options from the argv it is given.
        EXPECT_NE(std::find(args.begin(), args.end(), "--gtest_filter=" + filter), args.end()) << filter;
    }
}

}  // namespace
}  // namespace elvarin
