// The Settings and About dialogs, the debug console and their place in the
// main window's header.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <thread>

#include "gui/app/about_dialog.h"
#include "gui/app/debug_console_window.h"
#include "platform/debug_log.h"
#include "app/palette.h"
#include "gui/app/settings_dialog.h"
#include "gui/dialogs_support.h"
#include "gui/gui_support.h"
#include "i18n/lang.h"
#include "i18n/messages.h"
#include "platform/settings_file.h"
#include "gui/update/update_poll.h"

namespace elvarin {
namespace {

using testing::feed;
using testing::Harness;
using testing::RecordingOpener;
using testing::ScopedAppData;
using testing::ScopedFeed;
using testing::TempDir;

// The tests operate real dialogs, the debug console and the main window through their accessors,
// then compare texts, colours, geometry and the stored settings. Language, debug mode, feed
// address and URL opener are global to the process, so small scope guards change them and put the
// previous value back. Update checks answer through the event loop: the tests read the "checking"
// state straight after starting one, then wait up to WAIT_MS milliseconds for the result. The
// debug console is also a single shared window, which ScopedDebugMode hides when a test ends.
constexpr int WAIT_MS = 20000;

// The interface language for the scope, put back afterwards.
class ScopedLang {
public:
    // The old language is read in the initialiser, before the body replaces it.
    explicit ScopedLang(const char* code) : saved_(get_current_lang()) { set_lang(code); }
    ~ScopedLang() { set_lang(saved_); }

private:
    std::string saved_;
};

class ScopedDebugMode {
public:
    explicit ScopedDebugMode(bool on) : saved_(debug_mode()) { set_debug_mode(on); }
    // The console is hidden before the mode is restored, so one left open by a failed assertion
    // doesn't carry over into the next test.
    ~ScopedDebugMode() {
        hide_debug_console();
        set_debug_mode(saved_);
    }

private:
    bool saved_;
};

// Parses the file anew at each call, so the tests compare what was really stored and not what a
// dialog holds in memory.
ojson settings_file() { return ojson::parse(testing::read_file(settings_file_path())); }

// ---- Settings ----

TEST(SettingsDialogTest, LooksAsSpecifiedAtOpening) {
    ScopedAppData data;
    ScopedLang lang("fr");
    SettingsDialog d;
    EXPECT_EQ(d.windowTitle(), QString::fromStdString(t("settings_title")));
    EXPECT_EQ(d.size(), QSize(360, 370));
    // Equal minimum and maximum sizes mean that the user can't resize the dialog.
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_EQ(d.windowModality(), Qt::ApplicationModal);
    QStringList names;
    for (int i = 0; i < d.language_list()->count(); ++i) names << d.language_list()->itemText(i);
    // The order matters as well as the names: the tests choose a language by its index, 0 for
    // French and 1 for English.
    EXPECT_EQ(names, QStringList({QString::fromUtf8("Français"), "English", QString::fromUtf8("Español"), "Italiano",
                                  "Deutsch"}));
    EXPECT_EQ(d.language_list()->currentText(), QString::fromUtf8("Français"));
    EXPECT_TRUE(d.language_hint()->text().isEmpty());
    EXPECT_TRUE(d.restart_button()->isHidden());
    EXPECT_FALSE(d.batch_logs_box()->isChecked());  // absent from the settings file
}

TEST(SettingsDialogTest, ChangingTheLanguageStoresItAndOffersTheRestart) {
    ScopedAppData data;
    ScopedLang lang("fr");
    int restarts = 0;
    {
        // The callback takes the place of a real restart and only counts the requests.
        SettingsDialog d(nullptr, [&] { ++restarts; });
        QComboBox* list = d.language_list();
        // Setting the index from code doesn't send activated, which Qt keeps for user choices.
        // Both steps are therefore needed to imitate one.
        list->setCurrentIndex(1);
        emit list->activated(1);  // "English", as a user's choice sends it
        EXPECT_EQ(get_current_lang(), "en");
        EXPECT_EQ(settings_file().value("lang", ""), "en");
        // The hint is already in the language just chosen, although the dialog was opened in
        // French.
        EXPECT_EQ(d.language_hint()->text(), "Restarting the app is recommended after changing this");
        // The dialog is never shown in this test, so isVisible would be false even for an offered
        // button. isHidden looks at the button's own state.
        EXPECT_FALSE(d.restart_button()->isHidden());

        // French again is a change too, since the interface is now English.
        list->setCurrentIndex(0);
        emit list->activated(0);
        EXPECT_EQ(get_current_lang(), "fr");
        EXPECT_EQ(settings_file().value("lang", ""), "fr");
        ScopedLang peek("fr");
        EXPECT_EQ(d.language_hint()->text(), QString::fromStdString(t("settings_lang_hint")));

        // Choosing the current language changes nothing.
        d.language_hint()->setText("unchanged");
        emit list->activated(0);
        EXPECT_EQ(d.language_hint()->text(), "unchanged");

        d.restart_button()->click();
    }
    // Two language changes and one click give exactly one restart, so a change alone doesn't
    // trigger it.
    EXPECT_EQ(restarts, 1);
}

TEST(SettingsDialogTest, BatchLogToggleRewritesOnlyItsKey) {
    ScopedAppData data;
    // Four keys and no show_batch_logs, so the box must start unchecked and the first click has to
    // add the key.
    testing::write_file(settings_file_path(),
                        R"({"lang": "en", "last_pack_name": "Pack", "castrelle_root": "/srv/castrelle", "last_category": "nav"})");
    SettingsDialog d;
    ASSERT_FALSE(d.batch_logs_box()->isChecked());
    d.batch_logs_box()->click();
    EXPECT_EQ(settings_file()["show_batch_logs"], true);
    // Someone else writes the file meanwhile: every toggle reads it again.
    ojson s = settings_file();
    s["last_mode"] = "fixed";
    save_settings(s);
    d.batch_logs_box()->click();
    const ojson after = settings_file();
    EXPECT_EQ(after["show_batch_logs"], false);
    EXPECT_EQ(after["lang"], "en");
    EXPECT_EQ(after["last_pack_name"], "Pack");
    EXPECT_EQ(after["castrelle_root"], "/srv/castrelle");
    EXPECT_EQ(after["last_category"], "nav");
    EXPECT_EQ(after["last_mode"], "fixed");
    // The four original keys, show_batch_logs from the first click and last_mode from the outside
    // write make six. A toggle that saved an older copy would lose last_mode.
    EXPECT_EQ(after.size(), 6u);

    // The wrapped text beside the box toggles it too.
    EXPECT_EQ(d.batch_logs_label()->text(), "Show technical batch processing details");
    // Two clicks on the box have left it off, so this third toggle must turn it on.
    QTest::mouseClick(d.batch_logs_label(), Qt::LeftButton);
    EXPECT_TRUE(d.batch_logs_box()->isChecked());
    EXPECT_EQ(settings_file()["show_batch_logs"], true);
    // The next dialog starts from the stored state.
    SettingsDialog again;
    EXPECT_TRUE(again.batch_logs_box()->isChecked());
}

TEST(SettingsDialogTest, CloseAndEscapeEndTheDialog) {
    ScopedAppData data;
    // A new dialog for each way of closing, since the first one is already closed after its turn.
    for (bool escape : {false, true}) {
        SettingsDialog d;
        d.show();
        ASSERT_TRUE(d.isVisible());
        if (escape) QTest::keyClick(&d, Qt::Key_Escape);
        else d.close_button()->click();
        EXPECT_FALSE(d.isVisible()) << (escape ? "Escape" : "Close");
    }
}

// ---- About ----

AboutDialog* wait_for_check(AboutDialog& d) {
    QSignalSpy done(&d, &AboutDialog::check_finished);
    EXPECT_TRUE(done.wait(WAIT_MS));
    return &d;
}

// The colour a label's text is drawn in.
QString text_colour(QLabel* l) {
    // A label that was never shown may not have its style applied yet; without this call the
    // palette could still hold the default colour.
    l->ensurePolished();
    return l->palette().color(l->foregroundRole()).name();
}

// Collects labels at any depth, which reaches captions that have no accessor of their own.
QStringList label_texts(const QWidget& w) {
    QStringList out;
    for (const QLabel* l : w.findChildren<QLabel*>()) out << l->text();
    return out;
}

TEST(AboutDialogTest, OfflineEndsWithUnableToCheck) {
    TempDir dir;
    ScopedFeed offline(dir);
    AboutDialog d;
    // No event has been processed since the constructor, so the result can't have arrived and the
    // initial state is still there to read.
    EXPECT_EQ(d.status_line()->text(), "Checking for updates…");
    EXPECT_EQ(text_colour(d.status_line()), TEXT);
    EXPECT_FALSE(d.recheck_button()->isEnabled());
    wait_for_check(d);
    EXPECT_EQ(d.status_line()->text(), "Unable to check (offline?)");
    EXPECT_EQ(text_colour(d.status_line()), SUBTEXT);
    EXPECT_TRUE(d.download_button()->isHidden());
    // The button was disabled during the check; a failed check must enable it again, or the user
    // could not retry.
    EXPECT_TRUE(d.recheck_button()->isEnabled());

    // The texts and the size around the status line.
    EXPECT_EQ(d.windowTitle(), "About Elvarin");
    EXPECT_EQ(d.version_line()->text(), "Version 1.0.3");
    EXPECT_EQ(d.copyright_line()->text(), QString::fromStdString(t("about_copyright")));
    EXPECT_EQ(d.close_button()->text(), "Close");
    const QStringList labels = label_texts(d);
    for (const char* text : {"Product :", "Castrelle Bundle", "Website :", "Support :"})
        EXPECT_TRUE(labels.contains(text)) << text;
    EXPECT_EQ(d.width(), 400);
    EXPECT_GE(d.height(), 320);
    EXPECT_EQ(d.windowModality(), Qt::ApplicationModal);
}

TEST(AboutDialogTest, ANewerVersionOffersTheDownloadAndCheckAgainRechecks) {
    TempDir dir;
    // Installed before any click, so the download address is recorded and no browser starts.
    RecordingOpener opener;
    {
        ScopedFeed newer(dir, feed("1.2.0", "https://download.elvarin.app/setup-1.2.0.exe"));
        // Only the start-up check is switched off by this.
        testing::ScopedEnv no_startup_check("ELVARIN_NO_UPDATE_CHECK", std::string("1"));
        AboutDialog d;
        d.show();
        wait_for_check(d);
        EXPECT_EQ(d.status_line()->text(), "New version available: 1.2.0");
        EXPECT_EQ(text_colour(d.status_line()), CYAN);
        EXPECT_FALSE(d.download_button()->isHidden());
        // Forces the layout to place the buttons now. The assertion on the left edge then makes
        // sure that the comparison below uses real positions and not those of buttons never laid
        // out.
        d.layout()->activate();
        ASSERT_GT(d.download_button()->geometry().left(), 0);
        EXPECT_LT(d.download_button()->geometry().right(), d.recheck_button()->geometry().left())
            << "Download sits left of Check again";
        d.download_button()->click();
        ASSERT_EQ(opener.opened.size(), 1u);
        // The address must arrive exactly as the feed gave it.
        EXPECT_EQ(opener.opened[0], "https://download.elvarin.app/setup-1.2.0.exe");

        // The maker publishes the running version again: Check again says so
        // and takes the download away.
        ScopedFeed same(dir, feed("1.0.3"));
        d.recheck_button()->click();
        // The click itself disables the button and resets the text, before any event is processed;
        // a second check can't be started from it meanwhile.
        EXPECT_FALSE(d.recheck_button()->isEnabled());
        EXPECT_EQ(d.status_line()->text(), "Checking for updates…");
        wait_for_check(d);
        EXPECT_EQ(d.status_line()->text(), QString::fromUtf8("✓ Elvarin is up to date"));
        EXPECT_EQ(text_colour(d.status_line()), TEXT);
        EXPECT_TRUE(d.download_button()->isHidden());
    }
}

TEST(AboutDialogTest, AResultAfterTheDialogClosedIsDropped) {
    TempDir dir;
    ScopedFeed f(dir, feed("1.0.3"));
    Harness h;
    { AboutDialog d(h.win.get()); }
    // The check goes on; a second one started later comes back after it.
    bool delivered = false;
    // Waiting for this later check gives the first one time to finish, with its dialog already
    // gone.
    run_update_check([&](const UpdateResult&) { delivered = true; }, h.win.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered; }, WAIT_MS));
    // Another 400 ms of event processing for a late delivery. No expectation follows: the test
    // fails by crashing if the result reaches the destroyed dialog.
    QTest::qWait(2 * 200);
}

// ---- debug console ----

// The main window's F12 key, or null. Pressing it is left to the window's
// shortcut, which the offscreen platform delivers only to an active window.
QShortcut* f12_of(MainWindow& w) {
    for (QShortcut* s : w.findChildren<QShortcut*>())
        if (s->key() == QKeySequence(Qt::Key_F12)) return s;
    return nullptr;
}

TEST(DebugConsole, DebugModeOffOpensNothing) {
    ScopedDebugMode off(false);
    Harness h;
    // With the mode off the button is not even created, so the accessor returns null. The lines
    // below cover the other ways in: the direct call and the shortcut.
    EXPECT_EQ(h.win->debug_button(), nullptr);
    EXPECT_EQ(show_debug_console(h.win.get()), nullptr);
    EXPECT_EQ(f12_of(*h.win), nullptr);
    EXPECT_EQ(debug_console(), nullptr);
    EXPECT_TRUE(h.win->findChildren<DebugConsoleWindow*>().isEmpty());
}

TEST(DebugConsole, OpensOnceFromTheHeaderAndF12AndLogsItsOpening) {
    ScopedDebugMode on(true);
    // 900 px wide needs a screen wider than the offscreen one.
    const testing::AvailableAreaOverride desktop(QRect(0, 0, 1920, 1040));
    Harness h;
    ASSERT_NE(h.win->debug_button(), nullptr);
    h.win->show();
    h.win->debug_button()->click();
    DebugConsoleWindow* c = debug_console();
    ASSERT_NE(c, nullptr);
    // A second click must find the existing console: same pointer, and still a single child
    // window.
    h.win->debug_button()->click();
    EXPECT_EQ(debug_console(), c);
    EXPECT_EQ(h.win->findChildren<DebugConsoleWindow*>().size(), 1);

    EXPECT_EQ(c->windowTitle(), QString::fromUtf8("Elvarin — Console Debug"));
    EXPECT_EQ(c->size(), QSize(900, 400));
    EXPECT_TRUE(c->text_area()->isReadOnly());
    const QString text = c->text_area()->toPlainText();
    // One occurrence after two clicks shows that the second click didn't log another opening.
    EXPECT_EQ(text.count("Console debug ouverte"), 1) << text.toStdString();
    // The level is padded to five characters, hence the space after INFO. The anchors span the
    // whole text, so the opening line must be the only one.
    EXPECT_TRUE(QRegularExpression(R"(^\[\d\d:\d\d:\d\d\] \[INFO \] Console debug ouverte$)").match(text).hasMatch())
        << text.toStdString();
    EXPECT_TRUE(c->level_button("ALL")->isChecked());

    // F12 alone opens it too.
    hide_debug_console();
    ASSERT_EQ(debug_console(), nullptr);
    QShortcut* f12 = f12_of(*h.win);
    ASSERT_NE(f12, nullptr);
    EXPECT_EQ(f12->context(), Qt::WindowShortcut);
    // The signal is sent by hand for lack of an active window; the context check above covers how
    // the key is bound.
    emit f12->activated();
    EXPECT_NE(debug_console(), nullptr);
}

TEST(DebugConsole, ColoursFiltersCopiesAndClears) {
    ScopedDebugMode on(true);
    DebugConsoleWindow* c = show_debug_console();
    ASSERT_NE(c, nullptr);
    // Removes the opening line, so that the block numbers below start with the first line logged
    // here.
    c->clear_lines();
    dbg("lot lance", "BATCH");
    dbg("ecriture impossible", "ERR");
    dbg("attention", "WARN");
    dbg("racine trouvee", "INTEGRATION");
    dbg("demarrage", "INFO");
    dbg("echec", "ERROR");
    // A line logged on another thread reaches the console on the interface thread.
    std::thread([] { dbg("depuis un autre fil", "OK"); }).join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return c->text_area()->blockCount() == 7; }, 2000));
    QTextDocument* doc = c->text_area()->document();
    // Stops the test if a line is missing, since the loop would otherwise read blocks that don't
    // exist.
    ASSERT_EQ(doc->blockCount(), 7);
    const struct {
        const char* text;
        const char* colour;
    } expected[] = {{"[BATCH] lot lance", "#2ab8c8"},
                    {"[ERR  ] ecriture impossible", "#d0dde8"},
                    {"[WARN ] attention", "#e8c040"},
                    {"[INTEGRATION] racine trouvee", "#d0dde8"},
                    {"[INFO ] demarrage", "#8aa0b0"},
                    {"[ERROR] echec", "#e05050"},
                    {"[OK   ] depuis un autre fil", "#4cdf80"}};
    for (int i = 0; i < 7; ++i) {
        const QTextBlock b = doc->findBlockByNumber(i);
        // Only the end is compared because each line begins with the time.
        EXPECT_TRUE(b.text().endsWith(expected[i].text)) << b.text().toStdString();
        ASSERT_FALSE(b.textFormats().isEmpty());
        EXPECT_EQ(b.textFormats().first().format.foreground().color().name(), expected[i].colour) << i;
    }

    // ERROR shows the error lines (the program's own level is ERR), BATCH the batch lines.
    c->level_button("ERROR")->click();
    // One newline means two lines: the ERR one and the ERROR one.
    EXPECT_EQ(c->text_area()->toPlainText().count('\n'), 1);
    EXPECT_TRUE(c->text_area()->toPlainText().contains("ecriture impossible"));
    EXPECT_TRUE(c->text_area()->toPlainText().endsWith("echec"));
    c->level_button("BATCH")->click();
    dbg("image suivante", "INFO");  // filtered out, but kept
    EXPECT_EQ(c->text_area()->blockCount(), 1);
    c->level_button("ALL")->click();
    // The seven earlier lines plus the one logged under the BATCH filter: filtering affects what
    // is displayed, not what is stored.
    EXPECT_EQ(c->text_area()->blockCount(), 8);

    // The tool bar: Effacer right-most, Copier left of it.
    EXPECT_EQ(c->clear_button()->text(), "Effacer");
    EXPECT_EQ(c->copy_button()->text(), "Copier");
    c->layout()->activate();
    ASSERT_GT(c->copy_button()->geometry().left(), 0);
    EXPECT_LT(c->copy_button()->geometry().right(), c->clear_button()->geometry().left());
    // No other widget in the bar may begin further right than Effacer.
    for (const QWidget* other : c->clear_button()->parentWidget()->findChildren<QWidget*>()) {
        if (other != c->clear_button()) {
            EXPECT_LE(other->geometry().left(), c->clear_button()->geometry().left());
        }
    }

    c->copy_button()->click();
    const QString copied = QGuiApplication::clipboard()->text();
    // The clipboard gets the displayed text without surrounding blank space.
    EXPECT_EQ(copied, c->text_area()->toPlainText().trimmed());
    EXPECT_TRUE(copied.endsWith("image suivante"));

    c->clear_button()->click();
    EXPECT_TRUE(c->text_area()->toPlainText().isEmpty());
}

TEST(DebugConsole, ItsCloseBoxAndTheMainWindowsCloseForgetIt) {
    ScopedDebugMode on(true);
    {
        // QPointer turns null when the window is destroyed. That happens later than the close:
        // debug_console() is null at once, while the deletion needs the event loop and is awaited.
        QPointer<DebugConsoleWindow> c = show_debug_console();
        ASSERT_TRUE(c);
        c->close();
        EXPECT_EQ(debug_console(), nullptr);
        dbg("apres fermeture");  // nowhere to go, and no harm
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.isNull(); }, 2000));
    }
    {
        Harness h;
        h.win->show();
        QPointer<DebugConsoleWindow> c = show_debug_console(h.win.get());
        ASSERT_TRUE(c);
        // The harness is still alive here, so the console must go because the main window closed,
        // not because its parent was destroyed.
        h.win->close();
        EXPECT_EQ(debug_console(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.isNull(); }, 2000));
    }
}

// ---- the header's buttons ----

TEST(HeaderButtons, SettingsAndAboutOpenTheirModalDialogs) {
    ScopedAppData data;
    TempDir dir;
    // Keeps the check started by the About dialog on a missing local file, away from the network.
    ScopedFeed offline(dir);
    Harness h;
    h.win->show();
    for (const char* which : {"settings", "about"}) {
        QString seen;
        // Opening a modal dialog blocks until it ends, so the timer is set beforehand. It fires
        // inside the dialog's own event loop, notes the title and rejects the dialog, which lets
        // the call below return.
        QTimer::singleShot(0, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                seen = m->windowTitle();
                if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
            }
        });
        if (std::string(which) == "settings") h.win->open_settings_dialog();
        else h.win->open_about_dialog();
        EXPECT_EQ(seen, QString::fromStdString(t(std::string(which) == "settings" ? "settings_title" : "about_dialog_title")));
    }
}

}  // namespace
}  // namespace elvarin
