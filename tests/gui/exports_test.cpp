// Create APNG and Export PNG through scripted dialogs, and the export summary.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <set>

#include "gui/animated/animations_tab.h"
#include "gui/animated/export_summary_dialog.h"
#include "gui/widgets/widget_style.h"
#include "gui/fixed/fixed_tab.h"
#include "gui/gui_support.h"
#include "i18n/messages.h"
#include "platform/settings_file.h"
#include "imaging/codec.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using elvarin::testing::Harness;
using elvarin::testing::q;
using elvarin::testing::files_in;
using elvarin::testing::write_picture;

// The exports run from the tabs of a real main window, with scripted choosers in place of the file
// and folder dialogs. A test queues the path to be answered, calls create_apng or
// create_fixed_png, then checks the files, the status line and the summary window. A chooser with
// nothing queued answers as if cancelled. Summaries stay open as top-level windows and are looked
// up there, so a test closes one before the next export; otherwise the lookup could return the
// earlier summary.
ExportSummaryDialog* open_summary() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<ExportSummaryDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// Takes hidden summaries too, unlike open_summary. The loop runs over a returned list, so deleting
// a window doesn't disturb the iteration.
void close_summaries() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<ExportSummaryDialog*>(w)) delete d;
}

// One row of the family tests: which boxes are ticked, how many files must result, and the names
// at both ends of the series. Directions give 8 files, variants 3, and both together 8 x 3 = 24.
struct ExportCase {
    bool directions, variants;
    std::size_t count;
    const char* first;
    const char* last;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of ExportCase.
// Without it a failure would print the raw bytes of the row.
void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.count << " files"; }

// Test names must be unique within the suite. A row with neither box ticked would also be called
// "Variants", so don't add one beside the existing rows.
std::string shape_name(const ::testing::TestParamInfo<ExportCase>& info) {
    return info.param.directions && info.param.variants ? "Both" : info.param.directions ? "Directions" : "Variants";
}

class AnimatedFamily : public ::testing::TestWithParam<ExportCase> {};

TEST_P(AnimatedFamily, WritesEveryFileIntoTheChosenFolder) {
    const ExportCase c = GetParam();
    testing::TempDir pics, out;
    testing::ScopedAppData appdata;
    Harness h;
    h.load(write_picture(pics.path(), "logo.png", 24, 24));
    AnimationsTab& tab = *h.win->animations_tab();
    tab.directions_box()->setChecked(c.directions);
    tab.variants_box()->setChecked(c.variants);
    h.choosers->folders.push_back(q(out.path().string()));
    tab.create_apng();

    // The folder dialog is offered the folder of the loaded picture as its starting point.
    EXPECT_EQ(h.choosers->last_dir, q(pics.path().string()));
    const char* suffix = c.directions && c.variants ? " (8 directions x 3 variantes)"
                         : c.directions            ? " (8 directions)"
                                                   : " (3 variantes N/G/B)";
    EXPECT_EQ(h.choosers->last_title, QString::fromUtf8("Dossier de sortie") + suffix);
    EXPECT_EQ(tab.status(), QString::fromUtf8("✓  ") + QString::number(c.count) + " APNG exporte(s)");
    std::size_t apngs = 0;
    // The length test comes first because size() - 5 would wrap around for a shorter name and make
    // substr throw.
    for (const auto& n : files_in(out.path())) apngs += n.size() > 5 && n.substr(n.size() - 5) == ".apng";
    // Only the .apng files are counted, so other files written beside them, such as a static
    // preview, don't affect the result.
    EXPECT_EQ(apngs, c.count);
    EXPECT_TRUE(fs::exists(out / c.first));
    EXPECT_TRUE(fs::exists(out / c.last));
    // The chosen folder is stored in the settings after a successful export.
    EXPECT_EQ(load_settings().value("last_batch_output_dir", ""), out.path().string());

    ExportSummaryDialog* summary = open_summary();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->records().size(), c.count);
    EXPECT_EQ(summary->folder(), q(out.path().string()));
    auto* names = summary->findChild<QPlainTextEdit*>("names");
    ASSERT_NE(names, nullptr);
    // The list must open with the first file of the series, which checks the order as well as the
    // content.
    EXPECT_TRUE(names->toPlainText().startsWith(c.first));
    EXPECT_EQ(summary->findChild<QLabel*>("count")->text(),
              q(t("export_summary_count", {{"count", static_cast<int>(c.count)}, {"plural", "s"}})));
    close_summaries();
}

// The first and last names show the order of the combined case: the direction comes before the
// colour in the name, and the series ends with the last direction in its last colour.
INSTANTIATE_TEST_SUITE_P(Shapes, AnimatedFamily,
                         ::testing::Values(ExportCase{true, false, 8, "logo_Elvarin_Halo_N.apng", "logo_Elvarin_Halo_NO.apng"},
                                           ExportCase{false, true, 3, "logo_Elvarin_Halo_noir.apng",
                                                      "logo_Elvarin_Halo_blanc.apng"},
                                           ExportCase{true, true, 24, "logo_Elvarin_Halo_N_noir.apng",
                                                      "logo_Elvarin_Halo_NO_blanc.apng"}),
                         shape_name);

TEST(AnimatedSingle, SaveDialogProposesTheNameAndTheFileIsWritten) {
    testing::TempDir pics, out;
    Harness h;
    h.load(write_picture(pics.path(), "logo.png", 24, 24));
    AnimationsTab& tab = *h.win->animations_tab();
    // The answer has no suffix; the export must add .apng itself, giving icon.apng and the preview
    // icon_static_preview.png.
    h.choosers->saves.push_back(q((out / "icon").string()));
    tab.create_apng();
    EXPECT_EQ(h.choosers->last_title, QString::fromUtf8("Enregistrer l'APNG"));
    // The proposal is the picture's folder, its name without extension, and the effect's slug.
    EXPECT_EQ(h.choosers->last_proposed, q((pics / "logo_Elvarin_Halo.apng").string()));
    EXPECT_EQ(h.choosers->last_suffix, "apng");
    EXPECT_TRUE(fs::exists(out / "icon.apng"));
    EXPECT_TRUE(fs::exists(out / "icon_static_preview.png"));
    EXPECT_EQ(tab.status(), QString::fromUtf8("✓  icon.apng"));
    ExportSummaryDialog* summary = open_summary();
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(summary->records().size(), 1u);
    EXPECT_EQ(summary->records()[0].effect_slug, "Halo");
    EXPECT_EQ(summary->findChild<QPlainTextEdit*>("names"), nullptr);  // one file: no list
    EXPECT_EQ(summary->findChild<QLabel*>("count")->text(), "1 file created");
    close_summaries();

    // The effect switched off proposes the "anim" slug and a record without one.
    tab.effect_on_box()->setChecked(false);
    // An upper-case suffix counts as present: the file keeps the name ICON2.APNG and gets no
    // second .apng.
    h.choosers->saves.push_back(q((out / "ICON2.APNG").string()));
    tab.create_apng();
    EXPECT_EQ(h.choosers->last_proposed, q((pics / "logo_Elvarin_anim.apng").string()));
    EXPECT_TRUE(fs::exists(out / "ICON2.APNG"));
    ASSERT_NE(open_summary(), nullptr);
    EXPECT_EQ(open_summary()->records()[0].effect_slug, "");
    close_summaries();
}

TEST(AnimatedExport, NoPictureAndCancelledDialogs) {
    testing::TempDir pics;
    testing::ScopedAppData appdata;
    Harness h;
    AnimationsTab& tab = *h.win->animations_tab();
    tab.create_apng();
    EXPECT_EQ(tab.status(), q(t("status_no_image")));
    // Neither counter can be negative, so a sum of zero means that no dialog of either kind was
    // opened.
    EXPECT_EQ(h.choosers->save_calls + h.choosers->folder_calls, 0);

    h.load(write_picture(pics.path(), "logo.png", 16, 16));
    tab.create_apng();  // the save dialog answers "cancel"
    EXPECT_EQ(tab.status(), q(t("status_export_cancelled")));
    tab.variants_box()->setChecked(true);
    tab.create_apng();  // the folder dialog answers "cancel"
    EXPECT_EQ(tab.status(), q(t("status_export_cancelled")));
    // A cancelled folder dialog must not leave a stored folder behind.
    EXPECT_FALSE(load_settings().contains("last_batch_output_dir"));
    EXPECT_EQ(open_summary(), nullptr);
}

TEST(AnimatedExport, AFailedExportIsNotHiddenByALaterPreviewUpdate) {
    testing::TempDir pics, out;
    Harness h;
    h.load(write_picture(pics.path(), "logo.png", 24, 24));
    // Lets the refresh caused by loading finish first, so that the pending one checked below comes
    // from the slider.
    h.settle();
    AnimationsTab& tab = *h.win->animations_tab();
    // A change made just before the export: its refresh runs after the export.
    tab.margin_slider()->move_to(30);
    // Without a pending refresh the test would prove nothing, as no later update could replace the
    // error.
    ASSERT_TRUE(h.win->state().refresh_pending);
    // The parent folder doesn't exist, so writing the file fails.
    h.choosers->saves.push_back(q((out / "no such folder" / "icon.apng").string()));
    tab.create_apng();
    const QString error = tab.status();
    EXPECT_TRUE(error.startsWith(QString::fromUtf8("⚠  Erreur : "))) << error.toStdString();
    EXPECT_EQ(open_summary(), nullptr);
    h.settle();
    // The delayed refresh has now run, and the error must still be the text displayed.
    EXPECT_EQ(tab.status(), error);

    // The next change of the user's own is news again.
    tab.margin_slider()->move_to(10);
    h.settle();
    EXPECT_EQ(tab.status(), q(t("status_preview_updated")));
}

class FixedFamily : public ::testing::TestWithParam<ExportCase> {};

TEST_P(FixedFamily, WritesEveryFileIntoTheChosenFolder) {
    const ExportCase c = GetParam();
    testing::TempDir pics, out;
    testing::ScopedAppData appdata;
    Harness h;
    h.load(write_picture(pics.path(), "logo.png", 24, 24));
    FixedTab& tab = *h.win->fixed_tab();
    tab.directions_box()->setChecked(c.directions);
    tab.variants_box()->setChecked(c.variants);
    h.choosers->folders.push_back(q(out.path().string()));
    tab.create_fixed_png();

    // Unlike the animated export, the title names no count of directions or variants.
    EXPECT_EQ(h.choosers->last_title, QString::fromUtf8("Dossier de sortie"));
    EXPECT_EQ(tab.status(), QString::fromUtf8("✓  ") + QString::number(c.count) + " fichier(s) exporte(s)");
    // The whole folder is counted here, so the fixed export must write nothing besides the icons.
    EXPECT_EQ(files_in(out.path()).size(), c.count);
    EXPECT_TRUE(fs::exists(out / c.first));
    EXPECT_TRUE(fs::exists(out / c.last));
    const Image icon = decode_image_file(out / c.last);
    // The source is 24 x 24, so 128 x 128 is the size of the finished icon and not that of the
    // picture.
    EXPECT_EQ(icon.width(), 128);
    EXPECT_EQ(icon.height(), 128);
    EXPECT_FALSE(h.win->state().fixed.params.tint);  // a variant export gives the tint back
    ExportSummaryDialog* summary = open_summary();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->records().size(), c.count);
    EXPECT_FALSE(summary->records()[0].animated);
    close_summaries();
}

INSTANTIATE_TEST_SUITE_P(Shapes, FixedFamily,
                         ::testing::Values(ExportCase{true, false, 8, "logo_Halo_classique_N.png", "logo_Halo_classique_NO.png"},
                                           ExportCase{false, true, 3, "logo_Halo_classique_noir.png",
                                                      "logo_Halo_classique_blanc.png"},
                                           ExportCase{true, true, 24, "logo_Halo_classique_N_noir.png",
                                                      "logo_Halo_classique_NO_blanc.png"}),
                         shape_name);

TEST(FixedSingle, SaveDialogProposesTheNameAndTheFileIsWritten) {
    testing::TempDir pics, out;
    Harness h;
    FixedTab& tab = *h.win->fixed_tab();
    // Tried before any picture is loaded: the export must stop with a message.
    tab.create_fixed_png();
    EXPECT_EQ(tab.status(), q(t("status_no_image")));

    h.load(write_picture(pics.path(), "logo.png", 24, 24));
    h.choosers->saves.push_back(q((out / "icon").string()));
    tab.create_fixed_png();
    EXPECT_EQ(h.choosers->last_title, QString::fromUtf8("Enregistrer le PNG"));
    EXPECT_EQ(h.choosers->last_proposed, q((pics / "logo_Halo_classique.png").string()));
    EXPECT_TRUE(fs::exists(out / "icon.png"));
    EXPECT_EQ(tab.status(), QString::fromUtf8("✓  icon.png"));
    ASSERT_NE(open_summary(), nullptr);
    ASSERT_EQ(open_summary()->records().size(), 1u);
    // The record has its own word for the frame, separate from the Halo_classique slug in the file
    // name.
    EXPECT_EQ(open_summary()->records()[0].frame_variant, "encercle");
    close_summaries();

    // Frameless with the directions: the sans_encadrement slug.
    tab.frame_on_box()->setChecked(false);
    tab.directions_box()->setChecked(true);
    // The same folder already holds icon.png, so names are checked below and not the number of
    // files.
    h.choosers->folders.push_back(q(out.path().string()));
    tab.create_fixed_png();
    EXPECT_TRUE(fs::exists(out / "logo_sans_encadrement_N.png"));
    EXPECT_TRUE(fs::exists(out / "logo_sans_encadrement_NO.png"));
    ASSERT_NE(open_summary(), nullptr);
    // Again two different words: sans_encadrement in the file name, sans_cadre in the record.
    EXPECT_EQ(open_summary()->records()[0].frame_variant, "sans_cadre");
    close_summaries();

    // An empty path is the explicit form of a cancelled dialog.
    h.choosers->folders.push_back(QString());
    tab.create_fixed_png();
    EXPECT_EQ(tab.status(), q(t("status_export_cancelled")));
}

TEST(ExportSummary, IntegrateButtonOnlyWithRecordsAndAnOpener) {
    Services services = testing::test_services();
    IconRecord r;
    r.path = "/tmp/a.png";
    r.concept_name = "a";
    {
        auto* d = show_export_summary(1, "/tmp", {"a.png"}, {r}, services);
        // There is a record here but no opener, and in the next case an opener but no record;
        // either lack alone removes the button.
        EXPECT_EQ(d->integrate_button(), nullptr);  // integration not installed
        EXPECT_TRUE(d->isModal() || d->windowModality() == Qt::ApplicationModal);
        EXPECT_GE(d->width(), 420);
        EXPECT_EQ(d->windowTitle(), q(t("export_summary_title")));
        delete d;
    }
    std::vector<IconRecord> handed;
    // Replaces the integration window and keeps a copy of the records it is handed, for comparison
    // after the click.
    services.open_integration = [&](QWidget*, const std::vector<IconRecord>& records) { handed = records; };
    {
        auto* d = show_export_summary(1, "/tmp", {"a.png"}, {}, services);
        EXPECT_EQ(d->integrate_button(), nullptr);  // nothing to integrate
        delete d;
    }
    // Held in a QPointer because the click closes the summary and may also destroy it. The check
    // below accepts both outcomes without touching a deleted object.
    QPointer<ExportSummaryDialog> d = show_export_summary(1, "/tmp", {"a.png"}, {r}, services);
    ASSERT_NE(d->integrate_button(), nullptr);
    EXPECT_EQ(d->integrate_button()->text(), q(t("batch_summary_integrate")));
    d->integrate_button()->click();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], r);
    EXPECT_FALSE(d && d->isVisible());

    // Open folder keeps the summary; Escape closes it.
    QString opened;
    // Records the folder instead of opening it. The summary must pass on its own folder, /tmp/out,
    // and stay visible.
    services.open_folder = [&](const QString& f, const std::function<void()>&) { opened = f; };
    QPointer<ExportSummaryDialog> e = show_export_summary(2, "/tmp/out", {"a.png", "b.png"}, {}, services);
    e->open_folder_button()->click();
    EXPECT_EQ(opened, "/tmp/out");
    EXPECT_TRUE(e->isVisible());
    QTest::keyClick(e.data(), Qt::Key_Escape);
    EXPECT_TRUE(!e || !e->isVisible());
    // Deletions asked for with deleteLater wait for an event loop, which this test doesn't run.
    // Carrying them out here destroys such windows while the locals captured by the callbacks
    // still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace elvarin
