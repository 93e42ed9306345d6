// The integration dialog: personal library on an ordinary machine, the
// administrator checks, the id preview, the duplicate question and the
// writer's error texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/palette.h"
#include "catalogue/castrelle_root.h"
#include "gui/catalogue/duplicate_dialog.h"
#include "gui/catalogue/integration_dialog.h"
#include "catalogue/integration_run.h"
#include "catalogue/integration_undo.h"
#include "gui/gui_support.h"
#include "i18n/messages.h"
#include "platform/file_lock.h"
#include "platform/settings_file.h"
#include "imaging/codec.h"
#include "platform/machine_id.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using elvarin::testing::q;
using elvarin::testing::ScriptedChoosers;

// Writes a real 128 × 128 PNG, because the integration reads its source from disk: "arrow" gives
// dir/arrow.png. The directory must therefore outlive every run that uses the record.
IconRecord fixed_record(const fs::path& dir, const std::string& concept_name) {
    IconRecord r;
    r.path = (dir / (concept_name + ".png")).string();
    write_png_file(testing::disc_picture(128, 128), r.path);
    r.concept_name = concept_name;
    r.animated = false;
    r.frame_variant = "encercle";
    return r;
}

// The expected text comes from the catalogue's own naming function, one name per line, so
// comparing with it proves that the dialog agrees with that function, not that the names
// themselves are right.
QString expected_preview(const std::vector<IconRecord>& records, const std::string& category) {
    QStringList lines;
    for (const auto& n : integration_preview_names(records, category)) lines << q(n);
    return lines.join('\n');
}

bool found_under(const fs::path& dir, const std::string& name) {
    // A missing directory counts as "not found"; the recursive iterator would throw on it.
    if (!fs::is_directory(dir)) return false;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().filename() == name) return true;
    return false;
}

// Counts the duplicate questions and gives a fixed answer.
struct ScriptedDuplicate {
    OverwritePolicy answer = OverwritePolicy::cancel;
    int asked = 0;
    std::string last;
    // Test services whose duplicate question this object answers.
    Services services() {
        Services s = testing::test_services();
        // The callback keeps a pointer to this object, so the ScriptedDuplicate has to outlive
        // each dialog opened with these services.
        s.ask_duplicate = [this](QWidget*, const std::string& f) {
            ++asked;
            last = f;
            return answer;
        };
        return s;
    }
};

using elvarin::testing::AdminMachine;

TEST(IntegrationDialog, UserModeWritesThePersonalLibrary) {
    testing::ScopedAppData appdata;
    testing::TempDir src;
    // Precondition: on a machine listed as administrator the dialog would offer both modes and the
    // checks below would not apply.
    ASSERT_FALSE(is_admin_machine());
    const std::vector<IconRecord> records{fixed_record(src.path(), "arrow"), fixed_record(src.path(), "pin")};
    ScriptedDuplicate dup;
    // QPointer turns null when the dialog is destroyed, which the last check of this test relies
    // on.
    QPointer<IntegrationDialog> d = open_integration_dialog(nullptr, records, dup.services());
    EXPECT_EQ(d->windowTitle(), q(t("integ_win_title")));
    EXPECT_EQ(d->header_label()->text(), q(t("integ_header", {{"n", 2}})));
    ASSERT_NE(d->user_only_label(), nullptr);
    EXPECT_EQ(d->user_only_label()->text(), q(t("integ_user_only")));
    EXPECT_EQ(d->admin_radio(), nullptr);
    EXPECT_TRUE(d->admin_block()->isHidden());
    EXPECT_EQ(d->mode(), IntegrationMode::user);
    EXPECT_EQ(d->preview_text(), expected_preview(records, ""));
    // With no category typed, "custom" takes its place in the ids; typing "nav" below makes it
    // disappear.
    EXPECT_TRUE(d->preview_text().contains("custom"));
    EXPECT_TRUE(d->status_text().isEmpty());

    // The hidden category still forms the ids, and the preview follows every keystroke.
    QTest::keyClicks(d->category_edit(), "nav");
    EXPECT_EQ(d->preview_text(), expected_preview(records, "nav"));
    EXPECT_FALSE(d->preview_text().contains("custom"));

    // The run is finished when integrate() returns, so the results are checked without waiting for
    // a signal.
    d->integrate();
    EXPECT_EQ(d->status_text(), q(t("integ_result", {{"ok", 2}})));
    EXPECT_EQ(d->status_colour(), "#4cdf80");
    EXPECT_TRUE(d->error_details().isEmpty());
    EXPECT_EQ(dup.asked, 0);
    const fs::path lib = user_icons_root();
    // rfind(prefix, 0) == 0 means "starts with": the personal library lies inside the temporary
    // application data, not in the user's real one.
    EXPECT_TRUE(lib.string().rfind(appdata.path().string(), 0) == 0);
    EXPECT_TRUE(fs::exists(lib / "user_icons_index.json"));
    for (const auto& name : integration_preview_names(records, "nav")) EXPECT_TRUE(found_under(lib, name)) << name;
    const ojson settings = load_settings();
    EXPECT_EQ(settings.value("last_mode", ""), "user");
    EXPECT_EQ(settings.value("last_category", ""), "nav");
    // Nobody typed a pack name here, so this is the default one, saved along with the run.
    EXPECT_EQ(settings.value("last_pack_name", ""), "Mes icônes");

    // A second run asks about the duplicates once, whatever their number.
    dup.answer = OverwritePolicy::skip;
    d->integrate();
    EXPECT_EQ(dup.asked, 1);
    // Both icons were skipped, so the text is the "0 integrated" sentence followed by the "2
    // skipped" one. Skipping is no error: the colour stays the success green.
    EXPECT_EQ(d->status_text(), q(t("integ_result", {{"ok", 0}}) + t("integ_result_skipped", {{"n", 2}})));
    EXPECT_EQ(d->status_colour(), "#4cdf80");
    dup.answer = OverwritePolicy::overwrite;
    d->integrate();
    EXPECT_EQ(dup.asked, 2);  // each run has its own question
    // Overwritten icons count as integrated, so the text is the same as after the first run.
    EXPECT_EQ(d->status_text(), q(t("integ_result", {{"ok", 2}})));

    // The dialog stays open until Cancel.
    EXPECT_TRUE(d->isVisible());
    d->cancel_button()->click();
    // The dialog is deleted through a deferred delete event. No event loop runs here to handle it,
    // so it is delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d);
}

// While another program holds the library, the status line says who; the
// duplicate question, asked once the lock is taken, shows what it said.
TEST(IntegrationDialog, TheStatusLineSaysWhileTheRunWaitsForTheLibrary) {
    testing::ScopedAppData appdata;
    testing::TempDir src;
    const std::vector<IconRecord> records{fixed_record(src.path(), "arrow")};
    // This first run puts the icon in the library, so that the dialog's run meets a duplicate and
    // has to ask its question, the moment at which the status line is read.
    ASSERT_EQ(integrate_records(records, IntegrationMode::user, "", "").integrated, 1);
    // The pipe orders the two processes: the parent goes on only after the child has written its
    // byte, which it does once it has called flock().
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        // The child opens the lock file itself, because an flock belongs to the open file: a run
        // in the parent, opening it again, has to wait.
        const int fd = ::open(library_lock_file(user_icons_root()).c_str(), O_RDWR | O_CREAT, 0644);
        ::flock(fd, LOCK_EX);
        // The lock stays held for 300 ms after this byte, and the parent's integrate() has to
        // start within that time to find it taken.
        if (::write(ready[1], "x", 1) != 1) _exit(1);
        ::usleep(300 * 1000);
        // _exit() ends the child without running the destructors and exit handlers it inherited
        // from the test program; closing its descriptors releases the lock.
        _exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    QPointer<IntegrationDialog> d;
    QString shown_while_waiting;
    Services services = testing::test_services();
    // The lambda takes d by reference because the dialog does not exist yet. It is called during
    // integrate(), when d has been assigned.
    services.ask_duplicate = [&](QWidget*, const std::string&) {
        shown_while_waiting = d->status_text();
        return OverwritePolicy::skip;
    };
    d = open_integration_dialog(nullptr, records, services);
    d->integrate();
    int status = 0;
    ::waitpid(holder, &status, 0);
    // The waiting text names the process that held the lock, here the forked child, and is still
    // displayed when the question comes.
    EXPECT_EQ(shown_while_waiting, q(t("integ_waiting_lock", {{"pid", std::to_string(holder)}})));
    EXPECT_EQ(d->status_text(), q(t("integ_result", {{"ok", 0}}) + t("integ_result_skipped", {{"n", 1}})));
    d->close();
}

TEST(IntegrationDialog, TheUndoButtonTakesBackTheRunItJustMade) {
    testing::ScopedAppData appdata;
    testing::TempDir src;
    const std::vector<IconRecord> records{fixed_record(src.path(), "arrow")};
    QPointer<IntegrationDialog> d = open_integration_dialog(nullptr, records, testing::test_services());
    ASSERT_NE(d->undo_button(), nullptr);
    // With no run made yet there is nothing to take back, so the button exists but is hidden.
    EXPECT_TRUE(d->undo_button()->isHidden());
    EXPECT_EQ(d->undo_button()->text(), q(t("integ_undo")));
    d->integrate();
    EXPECT_FALSE(d->undo_button()->isHidden());
    const fs::path index = user_icons_root() / "user_icons_index.json";
    ASSERT_TRUE(fs::exists(index));

    // A run made elsewhere since (the command line, another window) comes first.
    testing::TempDir other;
    // This run is newer than the dialog's own, and the dialog learns of it only when its undo is
    // refused.
    integrate_records({fixed_record(other.path(), "pin")}, IntegrationMode::user, "", "");
    QSignalSpy undone(d.data(), &IntegrationDialog::undo_finished);
    d->undo_button()->click();
    // The signal also comes after a refused undo, and before click() returns.
    EXPECT_EQ(undone.count(), 1);
    // With an empty {e} the message shrinks to its fixed beginning, which is compared here; the
    // reason that follows it is checked on the next line.
    EXPECT_TRUE(d->status_text().startsWith(q(t("integ_undo_error", {{"e", ""}}))));
    EXPECT_TRUE(d->status_text().contains(QString::fromUtf8("annulez-la d'abord"))) << d->status_text().toStdString();
    EXPECT_EQ(d->status_colour(), "#e05050");
    // The button stays after a refusal, so the same undo can be tried again once the later run is
    // gone.
    EXPECT_FALSE(d->undo_button()->isHidden());

    undo_integration(personal_journal_place());  // the later run, from elsewhere
    d->undo_button()->click();
    EXPECT_EQ(d->status_text(), q(t("integ_undo_done")));
    EXPECT_EQ(d->status_colour(), "#4cdf80");
    EXPECT_TRUE(d->undo_button()->isHidden());
    // The dialog's run had created the index, so undoing it removes the file instead of leaving an
    // empty list.
    EXPECT_FALSE(fs::exists(index));
    EXPECT_FALSE(found_under(user_icons_root(), integration_preview_names(records, "")[0]));
    d->cancel_button()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(IntegrationDialog, TheWritersErrorTextsAreShownNotOnlyTheirCount) {
    testing::ScopedAppData appdata;
    testing::TempDir src;
    std::vector<IconRecord> records{fixed_record(src.path(), "ok")};
    // These four pictures are never written to disk, so each record fails on its own while the
    // valid one before them is still integrated.
    for (const char* missing : {"gone1", "gone2", "gone3", "gone4"}) {
        IconRecord r;
        r.path = (src / (std::string(missing) + ".png")).string();
        r.concept_name = missing;
        r.frame_variant = "encercle";
        records.push_back(r);
    }
    QPointer<IntegrationDialog> d = open_integration_dialog(nullptr, records, testing::test_services());
    d->integrate();
    // Five records give 1 integrated and 4 errors. A partial success with errors is shown in red,
    // unlike one with skipped icons.
    EXPECT_EQ(d->status_text(), q(t("integ_result", {{"ok", 1}}) + t("integ_result_errors", {{"n", 4}})));
    EXPECT_EQ(d->status_colour(), "#e05050");
    const QStringList lines = d->error_details().split('\n');
    ASSERT_EQ(lines.size(), 4);  // the first three, then how many more
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8("• ")));
    EXPECT_TRUE(lines[0].contains("gone1.png"));
    EXPECT_TRUE(lines[2].contains("gone3.png"));
    EXPECT_EQ(lines[3], QString::fromUtf8("… et 1 autre(s)"));
    // Two errors fit under the limit of three, so no closing "more" line is added.
    EXPECT_EQ(integration_error_details({"a", "b"}), QString::fromUtf8("• a\n• b"));
    delete d;
}

TEST(IntegrationDialog, AdministratorModeRefusesABadRootAndAnEmptyCategory) {
    // Must come before the dialog is opened, since the machine's status decides which widgets it
    // gets. Where the machine has no identifier, the environment is left alone and the test is
    // skipped.
    AdminMachine admin;
    if (!admin.ok()) GTEST_SKIP() << "this machine has no readable identifier";
    testing::ScopedAppData appdata;
    testing::TempDir src, install;
    ASSERT_TRUE(is_admin_machine());
    const std::vector<IconRecord> records{fixed_record(src.path(), "arrow")};
    ScriptedChoosers* choosers = nullptr;
    // Kept for the whole test: it holds the chooser that `choosers` points to, and opens the
    // second dialog too.
    const Services services = testing::test_services(&choosers);
    QPointer<IntegrationDialog> d = open_integration_dialog(nullptr, records, services);
    ASSERT_NE(d->admin_radio(), nullptr);
    EXPECT_EQ(d->user_only_label(), nullptr);
    EXPECT_EQ(d->mode(), IntegrationMode::admin);  // no saved mode
    EXPECT_FALSE(d->admin_block()->isHidden());

    // Not a catalogue root.
    choosers->folders.push_back(q(install.path().string()));
    d->browse_root();
    EXPECT_EQ(choosers->last_title, q(t("integ_root_dialog_title")));
    // Browsing puts the folder in the field even though it is no catalogue root; the refusal comes
    // from integrate().
    EXPECT_EQ(d->root_edit()->text(), q(install.path().string()));
    d->integrate();
    EXPECT_EQ(d->status_text(), q(t("integ_err_root")));
    // A refused entry is shown in orange, whereas errors of the run itself are red.
    EXPECT_EQ(d->status_colour(), ORANGE);

    // A root, but no category.
    fs::create_directories(install / "icons");
    testing::write_file(install / "icons" / "index.json", "[]");
    fs::create_directories(install / "js");
    testing::write_file(install / "js" / "icon-names-i18n.js", "const ICON_NAME_I18N = {\n};\n");
    d->integrate();
    EXPECT_EQ(d->status_text(), q(t("integ_err_category")));
    EXPECT_EQ(d->status_colour(), ORANGE);
    // The refusal comes before any writing, so the index still has its initial content.
    EXPECT_EQ(testing::read_file(install / "icons" / "index.json"), "[]");
    EXPECT_FALSE(load_settings().contains("last_mode"));  // nothing saved without a run

    // Category typed: the official library gets the icon.
    d->category_edit()->setText("tourism");
    EXPECT_EQ(d->preview_text(), expected_preview(records, "tourism"));
    d->concept_edits()[0]->setText(QString::fromUtf8("Flèche"));
    d->integrate();
    EXPECT_EQ(d->status_text(), q(t("integ_result", {{"ok", 1}}))) << d->error_details().toStdString();
    EXPECT_EQ(d->status_colour(), "#4cdf80");
    const ojson index = ojson::parse(testing::read_file(install / "icons" / "index.json"));
    ASSERT_EQ(index.size(), 1u);
    // The pack field was left alone, so the default name is written to the catalogue as well.
    EXPECT_EQ(index[0]["pack"], "Mes icônes");
    // The French concept name reaches the catalogue without its accent.
    EXPECT_EQ(index[0]["name"].get<std::string>().rfind("Fleche", 0), 0u) << index[0].dump();
    const ojson settings = load_settings();
    EXPECT_EQ(settings.value("last_mode", ""), "admin");
    EXPECT_EQ(settings.value("castrelle_root", ""), install.path().string());
    EXPECT_EQ(settings.value("last_category", ""), "tourism");

    // The personal library hides the block and keeps the category in the ids.
    d->set_mode(IntegrationMode::user);
    EXPECT_TRUE(d->admin_block()->isHidden());
    EXPECT_EQ(d->preview_text(), expected_preview(records, "tourism"));
    delete d;

    // Reopened: the saved mode, root and category come back.
    QPointer<IntegrationDialog> again = open_integration_dialog(nullptr, records, services);
    // The switch to the personal library above was followed by no run, so it was not saved: the
    // mode of the last run comes back.
    EXPECT_EQ(again->mode(), IntegrationMode::admin);
    EXPECT_EQ(again->root_edit()->text(), q(install.path().string()));
    EXPECT_EQ(again->category_edit()->text(), "tourism");
    delete again;
}

// A root under the temporary folder (any local user could have made it) is
// used as the user gave it, saved or chosen, and the status line says why it
// is not safe, in the interface language.
TEST(IntegrationDialog, AGivenRootOtherUsersCouldChangeIsUsedWithAWarning) {
    AdminMachine admin;
    if (!admin.ok()) GTEST_SKIP() << "this machine has no readable identifier";
    testing::ScopedAppData appdata;
    testing::TempDir src, saved, chosen;
    // Both folders are made valid roots, so the warning is the only thing that sets them apart
    // from an ordinary one.
    for (const fs::path& root : {saved.path(), chosen.path()}) {
        fs::create_directories(root / "icons");
        testing::write_file(root / "icons" / "index.json", "[]");
        fs::create_directories(root / "js");
        testing::write_file(root / "js" / "icon-names-i18n.js", "const ICON_NAME_I18N = {\n};\n");
    }
    auto warning = [](const fs::path& root) {
        // The reason names the temporary directory that contains the root, while the message
        // around it names the root itself.
        const std::string why = t("integ_root_why_writable", {{"folder", fs::temp_directory_path().string()}});
        return q(t("integ_root_untrusted", {{"path", root.string()}, {"why", why}}));
    };
    // The saved category matters too: without it, integrate() below would stop at the category
    // check.
    save_settings(ojson{{"castrelle_root", saved.path().string()}, {"last_category", "signs"}});
    ScriptedChoosers* choosers = nullptr;
    const Services services = testing::test_services(&choosers);
    const std::vector<IconRecord> records{fixed_record(src.path(), "arrow")};
    QPointer<IntegrationDialog> d = open_integration_dialog(nullptr, records, services);
    EXPECT_EQ(d->root_edit()->text(), q(saved.path().string()));
    // The warning for a saved root appears on opening, before any click.
    EXPECT_EQ(d->status_text(), warning(saved.path()));
    EXPECT_EQ(d->status_colour(), ORANGE);

    choosers->folders.push_back(q(chosen.path().string()));
    d->browse_root();
    EXPECT_EQ(d->status_text(), warning(chosen.path()));
    // The warning does not block the run: the chosen root's index goes from empty to one entry,
    // and the result replaces the warning.
    d->integrate();
    EXPECT_EQ(d->status_text(), q(t("integ_result", {{"ok", 1}}))) << d->error_details().toStdString();
    EXPECT_EQ(ojson::parse(testing::read_file(chosen / "icons" / "index.json")).size(), 1u);
    delete d;
}

TEST(IntegrationDialog, AnAdministratorMachineStartsFromTheSavedFields) {
    AdminMachine admin;
    if (!admin.ok()) GTEST_SKIP() << "this machine has no readable identifier";
    testing::ScopedAppData appdata;
    testing::TempDir src;
    // Saved before the dialog is opened, because it reads its starting values from the settings
    // then.
    save_settings(
        ojson{{"last_mode", "user"}, {"last_pack_name", "Pack A"}, {"last_category", "signs"}});
    const std::vector<IconRecord> records{fixed_record(src.path(), "arrow"), fixed_record(src.path(), "pin")};
    QPointer<IntegrationDialog> d = open_integration_dialog(nullptr, records, testing::test_services());
    EXPECT_EQ(d->header_label()->text(), q(t("integ_header", {{"n", 2}})));
    // The saved mode wins over the administrator default, which applies when no mode was saved.
    EXPECT_EQ(d->mode(), IntegrationMode::user);
    EXPECT_TRUE(d->user_radio()->isChecked());
    EXPECT_TRUE(d->admin_block()->isHidden());
    EXPECT_EQ(d->pack_edit()->text(), "Pack A");
    EXPECT_EQ(d->category_edit()->text(), "signs");
    EXPECT_EQ(d->preview_text(), expected_preview(records, "signs"));
    // No root was saved, so there is nothing to warn about and the line is empty.
    EXPECT_EQ(d->status_text(), QString());
    // The five concept rows, labelled with their fixed texts and empty.
    QStringList labels;
    // findChildren() searches all levels and also returns labels of hidden blocks. The block may
    // hold other labels, so the check is that the five texts are among them.
    for (auto* l : d->admin_block()->findChildren<QLabel*>()) labels << l->text();
    for (const char* text : {"FR (sans accents) :", "EN :", "ES :", "IT :", "DE :"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    for (auto* e : d->concept_edits()) EXPECT_TRUE(e->text().isEmpty());
    // Switching to the official library shows the block and keeps its fields.
    d->set_mode(IntegrationMode::admin);
    EXPECT_FALSE(d->admin_block()->isHidden());
    // Hiding and showing the block does not reset it: the saved category is still there.
    EXPECT_EQ(d->category_edit()->text(), "signs");
    delete d;
}

TEST(IntegrationDialog, TheDuplicateQuestionAnswers) {
    struct Case {
        int button;  // 0 overwrite, 1 skip, 2 cancel, 3 closed
        OverwritePolicy answer;
    };
    // Closing the window without choosing counts as cancel, like the button, so the library is not
    // changed by default.
    for (const Case& c : {Case{0, OverwritePolicy::overwrite}, Case{1, OverwritePolicy::skip},
                          Case{2, OverwritePolicy::cancel}, Case{3, OverwritePolicy::cancel}}) {
        // Each case gets a new dialog, so no answer carries over from the one before.
        DuplicateDialog d("arrow.png", nullptr);
        EXPECT_EQ(d.windowTitle(), q(t("integ_dup_title")));
        EXPECT_EQ(d.message_label()->text(), q(t("integ_dup_msg", {{"fname", "arrow.png"}})));
        // show() returns at once, where exec() would block in its own event loop until someone
        // answered; the buttons can thus be clicked from here.
        d.show();
        if (c.button == 0) d.overwrite_button()->click();
        else if (c.button == 1) d.skip_button()->click();
        else if (c.button == 2) d.cancel_button()->click();
        else d.close();
        EXPECT_EQ(d.answer(), c.answer);
    }
}

}  // namespace
}  // namespace elvarin
