// The batch run through its windows: the existing-files question, the
// progress window driven one picture per timer tick, the end texts, the
// summary, and a window closed in the middle of a run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>
#include <set>

#include "gui/animated/animations_tab.h"
#include "app/palette.h"
#include "gui/widgets/widget_style.h"
#include "gui/batch/batch_preview_view.h"
#include "gui/batch/batch_summary_dialog.h"
#include "gui/batch/batch_window.h"
#include "gui/batch/existing_files_dialog.h"
#include "gui/batch/progress_window.h"
#include "gui/catalogue/integration_dialog.h"
#include "gui/fixed/fixed_tab.h"
#include "gui/gui_support.h"
#include "i18n/messages.h"
#include "platform/settings_file.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using elvarin::testing::Harness;
using elvarin::testing::q;
using elvarin::testing::files_in;
using elvarin::testing::write_picture;

using elvarin::testing::wait_for_batch_workers;

// Answers the existing-files question and remembers what it was shown.
struct ScriptedQuestion {
    // Cancel is the default, so a test that does not expect the question gets no run if it is
    // asked after all.
    OverwritePolicy answer = OverwritePolicy::cancel;
    int asked = 0;
    std::vector<std::string> names;
    // Makes the window's services ask this object.
    std::function<void(Services&)> wiring() {
        // The service keeps a pointer to this object, so a ScriptedQuestion must outlive the
        // Harness it is wired into. The tests declare it first, and it is therefore destroyed
        // last.
        return [this](Services& s) {
            s.ask_existing_files = [this](QWidget*, const std::vector<std::string>& n) {
                ++asked;
                // Only the names of the latest question are kept, while the counter adds up over
                // all of them.
                names = n;
                return answer;
            };
        };
    }
};

// The visible batch summaries, newest last.
std::vector<BatchSummaryDialog*> summaries() {
    std::vector<BatchSummaryDialog*> out;
    // Hidden dialogs are left out, because a closed one can stay among the top-level widgets until
    // its deferred deletion is carried out.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<BatchSummaryDialog*>(w); d && d->isVisible()) out.push_back(d);
    return out;
}

// Removes the summaries, progress windows and integration dialogs a test left open. They are
// marked with deleteLater() rather than deleted in the loop: deleting a parent also deletes its
// child dialogs, and the list being walked would still point at them. Batch windows are not
// touched, so a test that keeps one open closes it itself.
void close_windows() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<BatchSummaryDialog*>(w) || qobject_cast<ProgressWindow*>(w) ||
            qobject_cast<IntegrationDialog*>(w))
            w->deleteLater();
    // Carries out the deletions at once. No event loop is running here to do it, and
    // processEvents() would leave deferred deletions pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Clicks Run and waits for the end of the run; returns the progress window.
QPointer<ProgressWindow> run_to_end(BatchWindow* w) {
    // The spy must be there before the click, because run_started is emitted while click() is
    // still running. A null result means that no run started, that the progress window is already
    // gone, or that the run did not end in time.
    QSignalSpy started(w, &BatchWindow::run_started);
    w->run_button()->click();
    if (started.count() != 1) return nullptr;
    QPointer<ProgressWindow> pw = started.front().front().value<ProgressWindow*>();
    if (!pw) return nullptr;
    QSignalSpy ended(pw.data(), &ProgressWindow::run_ended);
    // Asks ended() first, since a run that is already over would not send the signal again and the
    // wait would last its full two minutes. The wait itself turns the event loop, which the
    // timer-driven run needs to advance.
    if (!pw->ended() && !ended.wait(120000)) return nullptr;
    return pw;
}

// Runs the command line program through the shell and gives back its standard output, one entry
// per line without the newline. Error output is dropped, the exit status is not looked at, and the
// result is empty if the shell cannot be started.
std::vector<std::string> cli_lines(const std::string& args) {
    const std::string cmd = std::string("'") + ELVARIN_CLI_PATH + "' " + args + " 2>/dev/null";
    std::vector<std::string> lines;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return lines;
    std::string cur;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) {
        // One fgets() call brings at most 4095 characters, so a longer line arrives in pieces and
        // is complete only once a newline ends it. A line of 5000 characters, for example, comes
        // as 4095 and then 905 with the newline.
        cur += buf;
        if (!cur.empty() && cur.back() == '\n') {
            cur.pop_back();
            lines.push_back(cur);
            cur.clear();
        }
    }
    pclose(p);
    return lines;
}

TEST(BatchRun, FourPicturesOneCorruptRunToTheSummaryAsTheCommandLineDoes) {
    testing::ScopedAppData appdata;
    testing::TempDir src, out_gui, out_cli;
    std::vector<std::string> pics;
    pics.push_back(write_picture(src.path(), "a.png", 20, 20).string());
    pics.push_back(write_picture(src.path(), "b.png", 24, 18).string());
    // Begins like a PNG but is not one, so the picture fails when it is read, in the middle of the
    // run and not at its end.
    testing::write_file(src / "corrupt.png", "\x89PNG not really");
    pics.push_back((src / "corrupt.png").string());
    pics.push_back(write_picture(src.path(), "d.png", 16, 16).string());

    ScriptedQuestion question;
    Harness h(question.wiring());
    QPointer<BatchWindow> w = open_batch_with_paths(*h.win, pics);
    h.choosers->folders.push_back(q(out_gui.path().string()));
    w->browse_output();
    EXPECT_EQ(h.choosers->last_title, QString::fromUtf8("Dossier de sortie"));
    EXPECT_EQ(w->output_folder_label()->text(), q(out_gui.path().string()));
    // The folder is remembered in the settings as soon as it is chosen, before any run.
    EXPECT_EQ(load_settings().value("last_batch_output_dir", ""), out_gui.path().string());

    QPointer<ProgressWindow> pw = run_to_end(w);
    ASSERT_TRUE(pw);
    EXPECT_EQ(question.asked, 0);  // nothing existed
    // A closed window is deleted only when its deferred deletion is handled, and the QPointer
    // turns null only then.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);  // the batch window closed when the run started

    // The progress window's end state.
    EXPECT_EQ(pw->windowTitle(), q(t("batch_win_base_title")));
    EXPECT_EQ(pw->header_label()->text(), q(t("batch_done_errors", {{"n", 1}})));
    // The counter shows the pictures that succeeded, whereas the bar below counts the failed one
    // as done too: 3 / 4 against 100.
    EXPECT_EQ(pw->counter_label()->text(), "3 / 4");
    EXPECT_EQ(pw->progress_bar()->value(), 100);
    EXPECT_TRUE(pw->time_label()->text().startsWith("Total duration: "));
    EXPECT_TRUE(pw->file_label()->text().isEmpty());
    EXPECT_TRUE(pw->close_button()->isEnabled());
    ASSERT_NE(pw->integrate_button(), nullptr);
    const QString log = pw->log_text();
    EXPECT_TRUE(log.contains(QString::fromUtf8("Batch démarré — 4 fichier(s)  [anim]")));
    EXPECT_TRUE(log.contains(QString::fromUtf8("[3/4] corrupt.png")));
    EXPECT_TRUE(log.contains(QString::fromUtf8("  ✗ ERREUR : ")));
    EXPECT_TRUE(log.contains(QString::fromUtf8("(3/4 OK, 1 erreur(s))")));
    // The log ends with a newline; trimming it keeps split() from adding an empty last entry. The
    // list of errors is the very end of the log: its heading, then one line per failed picture,
    // each after a time stamp that closes with "]".
    const QStringList log_lines = log.trimmed().split('\n');
    ASSERT_GE(log_lines.size(), 2);
    EXPECT_TRUE(log_lines.back().endsWith(QString::fromUtf8("]   • corrupt.png")));
    EXPECT_TRUE(log_lines[log_lines.size() - 2].endsWith(QString::fromUtf8("] Erreurs :")));
    // The status line of the mode's tab.
    EXPECT_EQ(h.win->animations_tab()->status(), QString::fromUtf8("Lot terminé — 3/4 fichiers créés APNG"));

    // The summary over the progress window.
    ASSERT_TRUE(pw->summary());
    BatchSummaryDialog* s = pw->summary();
    EXPECT_EQ(s->ok(), 3u);
    EXPECT_EQ(s->total(), 4u);
    EXPECT_EQ(s->failed(), std::vector<std::string>{"corrupt.png"});
    EXPECT_EQ(s->folder(), q(out_gui.path().string()));
    EXPECT_EQ(s->heading_label()->text(), QString::fromUtf8("⚠  ") + q(t("batch_summary_title_errors", {{"n", 1}})));
    EXPECT_EQ(s->count_label()->text(), q(t("batch_summary_count", {{"ok", 3}, {"total", 4}, {"plural", "s"}})));
    ASSERT_NE(s->names_box(), nullptr);
    // The reason in the interface's language, as the batch preview says it; the log above stays French.
    const QString reason = q(t("load_error_cannot_read", {{"name", "corrupt.png"}, {"why", t("load_fault_unknown_format")}}));
    EXPECT_TRUE(s->names_box()->toPlainText().endsWith(QString::fromUtf8("\n\nErrors:\n  • corrupt.png : ") + reason))
        << s->names_box()->toPlainText().toStdString();
    EXPECT_TRUE(QString::fromStdString(testing::read_file(out_gui / "contact_sheet.html")).contains(reason.toHtmlEscaped()));
    // The corrupt picture leaves no record, so there are three for four pictures.
    EXPECT_EQ(s->records().size(), 3u);
    ASSERT_NE(s->open_folder_button(), nullptr);
    ASSERT_NE(s->integrate_button(), nullptr);
    ASSERT_NE(s->contact_sheet_button(), nullptr);  // the check box is on by default
    EXPECT_EQ(pw->contact_sheet_page(), q((out_gui.path() / "contact_sheet.html").string()));

    // Exactly what the command line writes with one job: names, bytes, records.
    const auto lines = cli_lines("batch --mode anim --jobs 1 --quiet --contact-sheet --out '" + out_cli.path().string() +
                                 "' '" + pics[0] + "' '" + pics[1] + "' '" + pics[2] + "' '" + pics[3] + "'");
    // The two folders are compared by name first and then file by file, so a file made by only one
    // side is noticed as well.
    const auto gui_files = files_in(out_gui.path());
    EXPECT_EQ(gui_files.size(), 8u);  // three APNG and their static previews, the sheet's page and montage
    EXPECT_EQ(gui_files, files_in(out_cli.path()));
    for (const auto& f : gui_files) {
        if (f == "contact_sheet.html") continue;  // in the interface's language, which the command need not share
        EXPECT_EQ(testing::read_file(out_gui / f), testing::read_file(out_cli / f)) << f;
    }
    std::vector<std::string> cli_records;
    // The command prints one JSON line per record and a closing summary; without that summary the
    // lines match the window's records one to one, in the same order.
    for (const auto& l : lines)
        if (l.find("\"summary\"") == std::string::npos) cli_records.push_back(l);
    ASSERT_EQ(cli_records.size(), pw->records().size());
    for (std::size_t i = 0; i < cli_records.size(); ++i) {
        std::string gui = record_to_json(pw->records()[i]).dump();
        // Records contain output paths, and the two runs wrote to different folders. Each mention
        // of the window's folder is replaced by the command's until none is left; the loop ends
        // because the new path does not contain the old one.
        for (std::size_t at; (at = gui.find(out_gui.path().string())) != std::string::npos;)
            gui.replace(at, out_gui.path().string().size(), out_cli.path().string());
        // The command's line is parsed and written out again, so that spacing cannot make equal
        // records differ.
        EXPECT_EQ(gui, ojson::parse(cli_records[i]).dump());
    }

    // Integration from the progress window, as often as wanted.
    pw->integrate_button()->click();
    pw->integrate_button()->click();
    // Each click opened a dialog of its own, and the first stays open when the second comes.
    int dialogs = 0;
    for (QWidget* tw : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<IntegrationDialog*>(tw); d && d->isVisible()) {
            ++dialogs;
            EXPECT_EQ(d->records().size(), 3u);
        }
    EXPECT_EQ(dialogs, 2);

    // Escape on the summary closes it; the progress window stays.
    QPointer<BatchSummaryDialog> sp = s;
    QTest::keyClick(s, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Either outcome counts as closed: the summary has been deleted, or it still exists but is
    // hidden.
    EXPECT_FALSE(sp && sp->isVisible());
    EXPECT_TRUE(pw && pw->isVisible());
    pw->copy_logs();
    EXPECT_EQ(QApplication::clipboard()->text(), pw->log_text().trimmed());
    close_windows();
    wait_for_batch_workers();
}

TEST(BatchRun, TheExistingFilesQuestionWithEachAnswer) {
    struct Case {
        OverwritePolicy answer;
        bool runs;
        // Whether the bytes of the file that was already there must have changed by the end.
        bool replaced;
        // Records expected from the run. Under skip this is 1 although two pictures count as
        // successful, because the skipped one gets no record.
        std::size_t records;
        const char* line;
    };
    for (const Case& c : {Case{OverwritePolicy::cancel, false, false, 0, ""},
                          Case{OverwritePolicy::skip, true, false, 1, "  ⊘ Ignoré : a_Elvarin_Halo_classique.png"},
                          Case{OverwritePolicy::overwrite, true, true, 2,
                               "  → Écrasement → a_Elvarin_Halo_classique.png"}}) {
        SCOPED_TRACE(std::string(policy_name(c.answer)));
        testing::TempDir src;
        const auto a = write_picture(src.path(), "a.png", 20, 20).string();
        const auto b = write_picture(src.path(), "b.png", 20, 20).string();
        // No output folder is chosen in this test, so results are written beside the sources, and
        // this is the name that a.png leads to in fixed mode. Only b.png has a free name.
        const fs::path existing = src / "a_Elvarin_Halo_classique.png";
        testing::write_file(existing, "old");

        ScriptedQuestion question;
        question.answer = c.answer;
        Harness h(question.wiring());
        h.win->tabs()->setCurrentIndex(1);
        QPointer<BatchWindow> w = open_batch_with_paths(*h.win, {a, b});
        // The prefix is emptied so that the output name is exactly that of the file prepared
        // above; with another name there would be no clash and no question.
        w->prefix_edit()->setText("");
        QPointer<ProgressWindow> pw = run_to_end(w);
        // Asked once for the whole batch, before anything is written, and only with the names that
        // clash.
        EXPECT_EQ(question.asked, 1);
        EXPECT_EQ(question.names, std::vector<std::string>{"a_Elvarin_Halo_classique.png"});
        if (!c.runs) {
            // Back to the batch window as it was.
            EXPECT_FALSE(pw);
            ASSERT_TRUE(w);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->files().size(), 2u);
            EXPECT_FALSE(fs::exists(src / "b_Elvarin_Halo_classique.png"));
            // close_windows() leaves batch windows alone, so the one that survived the cancel is
            // closed here.
            w->close();
        } else {
            ASSERT_TRUE(pw);
            EXPECT_EQ(pw->records().size(), c.records);
            EXPECT_TRUE(pw->log_text().contains(QString::fromUtf8(c.line)));
            // A skipped picture counts as a success: under skip one was written and one left as it
            // was, and the sum is still 2.
            EXPECT_EQ(pw->end()->summary.ok, 2u);
            EXPECT_TRUE(fs::exists(src / "b_Elvarin_Halo_classique.png"));
            EXPECT_EQ(h.win->fixed_tab()->status(), QString::fromUtf8("Lot terminé — 2/2 fichiers créés PNG"));
        }
        // The old text serves as the mark: it must survive cancel and skip, and be gone after
        // overwrite.
        EXPECT_EQ(testing::read_file(existing) != "old", c.replaced);
        close_windows();
        wait_for_batch_workers();
    }
}

TEST(BatchRun, TheExistingFilesDialogShowsFiveNamesAndTheRest) {
    std::vector<std::string> names;
    for (int i = 1; i <= 7; ++i) names.push_back("f" + std::to_string(i) + ".png");
    struct Case {
        // Code for how the dialog is left; closing the window must give the same policy as the
        // cancel button.
        int button;  // 0 overwrite, 1 skip, 2 cancel, 3 window closed
        OverwritePolicy expected;
    };
    for (const Case& c : {Case{0, OverwritePolicy::overwrite}, Case{1, OverwritePolicy::skip},
                          Case{2, OverwritePolicy::cancel}, Case{3, OverwritePolicy::cancel}}) {
        ExistingFilesDialog d(names, nullptr);
        EXPECT_EQ(d.windowTitle(), q(t("batch_files_exist_title")));
        // The height is 200 plus 18 for each name shown, and at most five are shown: seven names
        // give 200 + 90 = 290.
        EXPECT_EQ(d.size(), QSize(440, 200 + 18 * 5));
        EXPECT_EQ(d.count_label()->text(), q(t("batch_files_exist_count", {{"n", 7}})));
        const QStringList lines = d.sample_label()->text().split('\n');
        // Five names and one line for the remainder, which is 7 - 5 = 2.
        ASSERT_EQ(lines.size(), 6);
        EXPECT_EQ(lines[0], QString::fromUtf8("  • f1.png"));
        EXPECT_EQ(lines[4], QString::fromUtf8("  • f5.png"));
        EXPECT_EQ(lines[5], QString::fromUtf8("  … et 2 autre(s)"));
        // Shown first, so that being invisible after the click proves that the button closed the
        // dialog.
        d.show();
        if (c.button == 0) d.overwrite_button()->click();
        else if (c.button == 1) d.skip_button()->click();
        else if (c.button == 2) d.cancel_button()->click();
        else d.close();
        EXPECT_EQ(d.policy(), c.expected);
        EXPECT_FALSE(d.isVisible());
    }
    ExistingFilesDialog one({"x.png"}, nullptr);
    EXPECT_EQ(one.size(), QSize(440, 218));
}

TEST(BatchRun, ClosingTheProgressWindowOrStopStopsAfterTheCurrentPicture) {
  // The window manager's close box and the Stop button, between two pictures.
  for (const bool by_stop : {false, true}) {
    SCOPED_TRACE(by_stop ? "Stop" : "close box");
    testing::TempDir src, out;
    std::vector<std::string> pics;
    for (const char* n : {"a.png", "b.png", "c.png", "d.png"}) pics.push_back(write_picture(src.path(), n, 20, 20).string());
    Harness h;
    h.win->tabs()->setCurrentIndex(1);
    QPointer<BatchWindow> w = open_batch_with_paths(*h.win, pics);
    h.choosers->folders.push_back(q(out.path().string()));
    // Has to be in place before browse_output(), which writes the chosen folder into the settings.
    testing::ScopedAppData appdata;
    w->browse_output();
    // run_to_end() is of no use here, as it returns only once the run is over and the test has to
    // step in between two pictures.
    QSignalSpy started(w.data(), &BatchWindow::run_started);
    w->run_button()->click();
    ASSERT_EQ(started.count(), 1);
    QPointer<ProgressWindow> pw = started.front().front().value<ProgressWindow*>();
    ASSERT_TRUE(pw);
    // No event has been handled since the click, so the run has only just begun: it can be
    // stopped, but its window cannot be dismissed by the close button yet.
    EXPECT_FALSE(pw->close_button()->isEnabled());
    EXPECT_TRUE(pw->stop_button()->isEnabled());
    EXPECT_EQ(pw->stop_button()->text(), q(t("batch_stop")));
    // Escape does nothing while the run goes on.
    QTest::keyClick(pw.data(), Qt::Key_Escape);
    EXPECT_TRUE(pw->isVisible());
    EXPECT_TRUE(pw->running());

    QSignalSpy ended(pw.data(), &ProgressWindow::run_ended);
    // Indexes start at 0, so the run is stopped after the second picture: a.png and b.png are
    // written, c.png and d.png are never reached. The progress window is the context object of the
    // connection, which therefore ends with it.
    QObject::connect(pw.data(), &ProgressWindow::picture_done, pw.data(), [&](std::size_t i) {
        if (i != 1) return;
        if (by_stop) pw->stop_button()->click();
        else pw->close();
    });
    ASSERT_TRUE(ended.wait(60000));
    // Gives a picture that was wrongly still scheduled time to be made; the list of files below
    // would then show it.
    QTest::qWait(50);  // no further picture comes
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Both ways of stopping end with the progress window deleted, which a run that finishes
    // normally does not do.
    EXPECT_FALSE(pw);
    // The sheet shows what was made before the window closed.
    EXPECT_EQ(files_in(out.path()), (std::set<std::string>{"a_Elvarin_Halo_classique.png", "b_Elvarin_Halo_classique.png",
                                                           "contact_sheet.html", "contact_sheet.png"}));
    // What was written is summarised over the main window.
    const auto open = summaries();
    // The summary cannot belong to the progress window, which is gone, so it is found among the
    // top-level widgets and has the main window as its parent.
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->ok(), 2u);
    // The total counts only the pictures reached. The other 4 - 2 = 2 appear in the label for
    // pictures not processed.
    EXPECT_EQ(open[0]->total(), 2u);
    EXPECT_EQ(open[0]->records().size(), 2u);
    EXPECT_EQ(open[0]->parentWidget(), h.win.get());
    // It says the run was interrupted, in the warning colour, and how many pictures were never reached.
    EXPECT_EQ(open[0]->heading_label()->text(), QString::fromUtf8("⚠  ") + q(t("batch_summary_title_interrupted")));
    EXPECT_TRUE(open[0]->heading_label()->styleSheet().contains(ORANGE));
    EXPECT_EQ(open[0]->windowTitle(), q(t("batch_summary_title_interrupted")));
    ASSERT_NE(open[0]->not_processed_label(), nullptr);
    EXPECT_EQ(open[0]->not_processed_label()->text(), "2 picture(s) not processed");
    EXPECT_TRUE(open[0]->not_processed_label()->styleSheet().contains(ORANGE));
    EXPECT_EQ(h.win->fixed_tab()->status(),
              QString::fromUtf8("Lot interrompu — 2 image(s) traitée(s) sur 4, 2 fichier(s) PNG écrit(s)"));
    close_windows();
    wait_for_batch_workers();
    fs::remove_all(out.path());
    fs::create_directories(out.path());
  }
}

TEST(BatchRun, AllPicturesFailingGiveNoRecordNoIntegrationAndNoFolder) {
    testing::TempDir src;
    testing::write_file(src / "x.png", "garbage");
    testing::write_file(src / "y.svg", "<svg");
    Harness h;
    h.win->tabs()->setCurrentIndex(1);
    QPointer<BatchWindow> w = open_batch_with_paths(*h.win, {(src / "x.png").string(), (src / "y.svg").string()});
    QPointer<ProgressWindow> pw = run_to_end(w);
    ASSERT_TRUE(pw);
    // Nothing was made, so there is nothing to integrate and the button is not created at all,
    // rather than disabled. The accessor then gives null.
    EXPECT_EQ(pw->integrate_button(), nullptr);
    EXPECT_EQ(pw->header_label()->text(), q(t("batch_done_errors", {{"n", 2}})));
    EXPECT_EQ(pw->counter_label()->text(), "0 / 2");
    ASSERT_TRUE(pw->summary());
    // No output folder was chosen, so the summary has no folder to name and no button to open one.
    EXPECT_EQ(pw->summary()->folder(), QString());
    EXPECT_EQ(pw->summary()->names_box(), nullptr);
    EXPECT_EQ(pw->summary()->open_folder_button(), nullptr);
    EXPECT_EQ(pw->summary()->integrate_button(), nullptr);
    EXPECT_EQ(h.win->fixed_tab()->status(), QString::fromUtf8("Lot terminé — 0/2 fichiers créés PNG"));
    close_windows();
    wait_for_batch_workers();
}

TEST(BatchRun, ABatchWindowClosedDuringTheQuestionRunsNothing) {
    testing::TempDir src;
    const auto a = write_picture(src.path(), "a.png", 20, 20).string();
    testing::write_file(src / "a_Elvarin_Halo_classique.png", "old");
    // Declared before the Harness because the handler below refers to it, and filled only after
    // the main window exists.
    QPointer<BatchWindow> w;
    Harness h([&](Services& s) {
        s.ask_existing_files = [&](QWidget*, const std::vector<std::string>&) {
            w->close();  // the window goes away while the question is open
            // Answers overwrite on purpose: with cancel the run would not start anyway, and the
            // test would not show that closing the window is what prevents it.
            return OverwritePolicy::overwrite;
        };
    });
    h.win->tabs()->setCurrentIndex(1);
    w = open_batch_with_paths(*h.win, {a});
    QSignalSpy started(w.data(), &BatchWindow::run_started);
    w->run_button()->click();
    EXPECT_EQ(started.count(), 0);
    // The old text proves that the file was not written, although the answer allowed it.
    EXPECT_EQ(testing::read_file(src / "a_Elvarin_Halo_classique.png"), "old");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    wait_for_batch_workers();
}

TEST(BatchRun, LogVisibilityFollowsThePreferenceAndTheToggle) {
    for (bool saved : {false, true}) {
        testing::ScopedAppData appdata;
        // The preference must be saved before the progress window is built for the log to start
        // visible. Without it the log starts hidden.
        if (saved) save_settings(ojson{{"show_batch_logs", true}});
        // An empty job will do, as no run is started and the log is fed by hand.
        BatchJob job;
        ProgressWindow pw(job, nullptr, nullptr);
        pw.show();
        EXPECT_EQ(pw.size(), QSize(560, 480));
        EXPECT_EQ(pw.log_view()->isVisible(), saved);
        EXPECT_EQ(pw.details_toggle()->text(), q(t(saved ? "batch_hide_details" : "batch_show_details")));
        pw.details_toggle()->click();
        EXPECT_EQ(pw.log_view()->isVisible(), !saved);
        EXPECT_EQ(pw.details_toggle()->text(), q(t(saved ? "batch_show_details" : "batch_hide_details")));
        // Lines are written either way, with their time stamp.
        pw.log({"12:34:56", LogLevel::ok, "  ✓ OK en 0.1s"});
        // The text is the time in brackets, a space, the message and a newline. The message's own
        // two leading spaces are kept, which makes three after the bracket.
        EXPECT_EQ(pw.log_text(), QString::fromUtf8("[12:34:56]   ✓ OK en 0.1s\n"));
    }
    // The run does not write the preference back.
    testing::ScopedAppData appdata;
    BatchJob job;
    ProgressWindow pw(job, nullptr, nullptr);
    // Clicked with no saved preference, the toggle must leave the key absent and not store its new
    // state.
    pw.details_toggle()->click();
    EXPECT_FALSE(load_settings().contains("show_batch_logs"));
}

TEST(BatchRun, EachLogLevelHasItsColourAndTheTimeItsOwn) {
    testing::ScopedAppData appdata;
    BatchJob job;
    ProgressWindow pw(job, nullptr, nullptr);
    struct Case {
        LogLevel level;
        QColor colour;
    };
    const std::vector<Case> cases{{LogLevel::step, QColor(CYAN)},        {LogLevel::info, QColor(SUBTEXT)},
                                  {LogLevel::ok, QColor("#4cdf80")},     {LogLevel::err, QColor("#e05050")},
                                  {LogLevel::warn, QColor(TEXT)}};
    for (const Case& c : cases) pw.log({"01:02:03", c.level, "line"});
    const QTextDocument* doc = pw.log_view()->document();
    // At least, not exactly: the newline after the last entry may open one more, empty block.
    ASSERT_GE(doc->blockCount(), static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QTextBlock block = doc->findBlockByNumber(static_cast<int>(i));
        EXPECT_EQ(block.text(), "[01:02:03] line");
        QTextCursor at(block);
        // A text cursor reports the format of the character before it, so one position into the
        // block reads the opening bracket.
        at.setPosition(block.position() + 1);  // inside the time stamp
        EXPECT_EQ(at.charFormat().foreground().color(), QColor("#3a5060")) << i;
        // A block's length includes its separator. For "[01:02:03] line" it is 16, so the cursor
        // stands at 14 and reads the "n" of the message.
        at.setPosition(block.position() + block.length() - 2);  // inside the message
        EXPECT_EQ(at.charFormat().foreground().color(), cases[i].colour) << i;
    }
}

TEST(BatchRun, TheExistingFilesDialogSitsAboveTheScreenCentre) {
    // One, three and nine names give heights of 218, 254 and 290, the last one held at five names.
    for (std::size_t n : {1u, 3u, 9u}) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < n; ++i) names.push_back("f" + std::to_string(i) + ".png");
        ExistingFilesDialog d(names, nullptr);
        const QRect g = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_EQ(d.size(), QSize(440, 200 + 18 * static_cast<int>(std::min<std::size_t>(n, 5))));
        // The vertical place is worked out from a fixed 300, not from the real height, so the top
        // edge is the same for any number of names. In an area 1080 high starting at 0 it is 390,
        // and a dialog 218 high has its middle at 499, above the centre at 540.
        EXPECT_EQ(d.pos(), QPoint(g.x() + (g.width() - 440) / 2, g.y() + (g.height() - 300) / 2));
    }
}

TEST(BatchRun, ContactSheetFollowsTheCheckBoxAndOpensFromTheSummary) {
    // Stands outside the loop, so that the second window finds the setting the first one left.
    testing::ScopedAppData appdata;
    testing::TempDir src, out;
    const std::vector<std::string> pics = {write_picture(src.path(), "a.png", 20, 20).string()};
    std::vector<QString> opened;
    Harness h([&](Services& s) { s.open_page = [&](const QString& page, const std::function<void()>&) { opened.push_back(page); }; });
    h.win->tabs()->setCurrentIndex(1);  // fixed icons: quick
    // The order matters. The first window starts with the box on and turns it off; the second
    // starts with it off, as saved, and turns it on. Each window thus opens in the opposite of the
    // wanted state.
    for (const bool wanted : {false, true}) {
        QPointer<BatchWindow> w = open_batch_with_paths(*h.win, pics);
        // On at first; then as the previous window left it, through the settings file.
        EXPECT_EQ(w->contact_sheet_box()->isChecked(), !wanted);
        EXPECT_EQ(w->contact_sheet_box()->text(), q(t("batch_contact_sheet")));
        if (w->contact_sheet_box()->isChecked() != wanted) w->contact_sheet_box()->click();
        // The fallback is the opposite of the expected value, so a missing key fails the check
        // instead of passing by default. The setting is written on the click, before any run.
        EXPECT_EQ(load_settings().value("batch_contact_sheet", !wanted), wanted);
        // Each pass has its own folder, so that no sheet or picture of one is found by the checks
        // of the other.
        fs::create_directories(out.path() / (wanted ? "on" : "off"));
        h.choosers->folders.push_back(q((out.path() / (wanted ? "on" : "off")).string()));
        w->browse_output();
        QPointer<ProgressWindow> pw = run_to_end(w);
        ASSERT_TRUE(pw);
        ASSERT_TRUE(pw->summary());
        const fs::path page = out.path() / (wanted ? "on" : "off") / "contact_sheet.html";
        EXPECT_EQ(fs::exists(page), wanted);
        EXPECT_TRUE(fs::exists(page.parent_path() / "a_Elvarin_Halo_classique.png"));
        if (wanted) {
            ASSERT_NE(pw->summary()->contact_sheet_button(), nullptr);
            EXPECT_EQ(pw->summary()->contact_sheet_button()->text(), q(t("batch_summary_open_sheet")));
            EXPECT_TRUE(pw->log_text().contains(QString::fromUtf8("Planche contact : ") + q(page.string())));
            pw->summary()->contact_sheet_button()->click();
            // Exactly one page in the list: the click opened it, and neither run opened one by
            // itself.
            EXPECT_EQ(opened, std::vector<QString>{q(page.string())});
        } else {
            EXPECT_EQ(pw->summary()->contact_sheet_button(), nullptr);
            EXPECT_TRUE(pw->contact_sheet_page().isEmpty());
        }
        close_windows();
    }
    wait_for_batch_workers();
}

TEST(BatchSummary, HeadingCountListAndButtonsFollowTheOutcome) {
    const Services services = testing::test_services();
    IconRecord rec;
    // The dialog is given its results ready made, so no such file has to exist on disk.
    rec.path = "/tmp/out/a.png";
    rec.concept_name = "a";
    {
        BatchSummaryDialog d(1, 1, {}, "/tmp/out", {"a.png"}, {rec}, services, nullptr, nullptr);
        EXPECT_EQ(d.windowTitle(), q(t("batch_summary_title")));
        EXPECT_EQ(d.heading_label()->text(), QString::fromUtf8("✓  ") + q(t("batch_summary_title")));
        EXPECT_EQ(d.count_label()->text(), q(t("batch_summary_count", {{"ok", 1}, {"total", 1}, {"plural", ""}})));
        ASSERT_NE(d.names_box(), nullptr);
        EXPECT_EQ(d.names_box()->toPlainText(), "a.png");
        EXPECT_NE(d.open_folder_button(), nullptr);
        EXPECT_NE(d.integrate_button(), nullptr);
        EXPECT_GE(d.width(), 420);
    }
    {
        // Every picture failed and no output folder: no list, no folder button, no integration.
        BatchSummaryDialog d(0, 2, {"x.png", "y.png"}, "", {}, {}, services, nullptr, nullptr);
        EXPECT_EQ(d.heading_label()->text(), QString::fromUtf8("⚠  ") + q(t("batch_summary_title_errors", {{"n", 2}})));
        EXPECT_EQ(d.names_box(), nullptr);
        EXPECT_EQ(d.open_folder_button(), nullptr);
        EXPECT_EQ(d.integrate_button(), nullptr);
        // An empty folder means that results were written beside the sources, and the label says
        // so instead of showing a path.
        EXPECT_EQ(d.folder_label()->text(), q(t("batch_summary_source_folder")));
        // The count of unprocessed pictures was left out of the constructor call, and without one
        // there is no label.
        EXPECT_EQ(d.not_processed_label(), nullptr);
    }
    {
        // Interrupted with a failure among the pictures made: the interruption is the headline,
        // the failure stays in the list.
        BatchSummaryDialog d(1, 2, {"y.png"}, "/tmp/out", {"a_x.png"}, {}, services, nullptr, nullptr, 5);
        EXPECT_EQ(d.heading_label()->text(), QString::fromUtf8("⚠  ") + q(t("batch_summary_title_interrupted")));
        EXPECT_TRUE(d.heading_label()->styleSheet().contains(ORANGE));
        // Pictures against pictures asked, files apart: nothing to read as "1 / 2 files".
        EXPECT_EQ(d.count_label()->text(), "Pictures done: 1 of 7 asked");
        ASSERT_NE(d.files_written_label(), nullptr);
        EXPECT_EQ(d.files_written_label()->text(), "Files written: 1");
        ASSERT_NE(d.not_processed_label(), nullptr);
        EXPECT_EQ(d.not_processed_label()->text(), "5 picture(s) not processed");
        EXPECT_TRUE(d.names_box()->toPlainText().contains("y.png"));
    }
    {
        // The integrate button closes the summary and opens the dialog over the given parent.
        QWidget parent;
        // Created with new because the dialog deletes itself when closed; on the stack it would be
        // destroyed twice.
        QPointer<BatchSummaryDialog> d = new BatchSummaryDialog(1, 1, {}, "/tmp/out", {"a.png"}, {rec}, services, &parent, nullptr);
        d->show();
        QSignalSpy opened(d.data(), &BatchSummaryDialog::integration_opened);
        d->integrate_button()->click();
        EXPECT_EQ(opened.count(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(d);
        // The integration dialog belongs to the parent and not to the summary, so it is still
        // there after the summary has been deleted.
        auto dialogs = parent.findChildren<IntegrationDialog*>();
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_EQ(dialogs[0]->records(), std::vector<IconRecord>{rec});
    }
}

}  // namespace
}  // namespace elvarin
