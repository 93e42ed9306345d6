// The batch window: its copy of the settings, the file list, names and
// suffix rules, and the preview that drops late results.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include "animated/effect_catalogue.h"
#include "gui/widgets/widget_style.h"
#include "batch/batch_preview.h"
#include "gui/batch/batch_preview_view.h"
#include "app/window_fit.h"
#include "gui/batch/batch_window.h"
#include "fixed/frame_catalogue.h"
#include "gui/gui_support.h"
#include "i18n/messages.h"
#include "platform/settings_file.h"
#include "imaging/codec.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

using elvarin::testing::AvailableAreaOverride;
using elvarin::testing::Harness;
using elvarin::testing::q;
using elvarin::testing::write_picture;

using elvarin::testing::wait_for_batch_workers;

// Opens the batch window from the given tab (0 Animations, 1 Fixed icons).
QPointer<BatchWindow> open_batch(Harness& h, int tab, const std::vector<std::string>& paths) {
    h.win->tabs()->setCurrentIndex(tab);
    return open_batch_with_paths(*h.win, paths);
}

TEST(BatchWindow, ModeTitleAndNamesFollowTheActiveTab) {
    testing::TempDir dir;
    const auto a = write_picture(dir.path(), "arrow.png", 16, 16);
    struct Case {
        int tab;
        BatchMode mode;
        const char* mode_key;
        const char* preview;
    };
    for (const Case& c : {Case{0, BatchMode::anim, "batch_win_title_anim", "  → arrow_Elvarin_Halo.apng"},
                          Case{1, BatchMode::fixed, "batch_win_title_fixed", "  → arrow_Elvarin_Halo_classique.png"}}) {
        const AvailableAreaOverride desktop(QRect(0, 0, 1920, 1040));
        Harness h;
        QPointer<BatchWindow> w = open_batch(h, c.tab, {a.string()});
        EXPECT_EQ(w->mode(), c.mode);
        EXPECT_EQ(w->windowTitle(), q(t("batch_win_title", {{"mode", t(c.mode_key)}, {"n", 1}})));
        EXPECT_EQ(w->run_button()->text(), q(t("batch_launch_btn", {{"n", 1}, {"plural", ""}})));
        EXPECT_EQ(w->files_header()->text(), q(t("batch_files_header", {{"n", 1}})));
        EXPECT_EQ(w->name_preview()->text(), QString::fromUtf8(c.preview));
        EXPECT_EQ(w->size(), QSize(1330, 820));
        // Its minimum is what its panes need, small enough for 1600 × 1000 at scale factor 2.
        EXPECT_LE(w->minimumWidth(), 800 - TYPICAL_FRAME.left - TYPICAL_FRAME.right);
        EXPECT_LE(w->minimumHeight(), 480 - TYPICAL_FRAME.top - TYPICAL_FRAME.bottom);
        EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(w->list()->selectionMode(), QAbstractItemView::ExtendedSelection);
        EXPECT_EQ(w->list()->item(0)->text(), "  arrow.png");
        EXPECT_EQ(h.win->state().last_batch_list, std::vector<std::string>{a.string()});
        EXPECT_EQ(c.mode == BatchMode::anim, w->effect_combo() != nullptr);
        EXPECT_EQ(c.mode == BatchMode::fixed, w->frame_combo() != nullptr);

        w->prefix_edit()->setText("pre_");
        EXPECT_TRUE(w->name_preview()->text().startsWith("  → pre_arrow_Elvarin_"));
        w->cancel();
        QCoreApplication::processEvents();
        wait_for_batch_workers();
    }
}

TEST(BatchWindow, ThreePanesKeepTheirWidthsAndTheConfigurationTakesTheRest) {
    const AvailableAreaOverride desktop(QRect(0, 0, 1920, 1040));
    testing::TempDir dir;
    const auto a = write_picture(dir.path(), "a.png", 16, 16).string();
    Harness h;
    QPointer<BatchWindow> w = open_batch(h, 0, {a});
    w->show();
    QCoreApplication::processEvents();
    auto* split = w->findChild<QSplitter*>();
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(split->count(), 3);
    EXPECT_EQ(split->handleWidth(), 4);
    EXPECT_EQ(split->widget(0)->width(), 300);
    EXPECT_EQ(split->widget(2)->width(), 280);
    EXPECT_EQ(split->widget(0)->minimumWidth(), 200);
    // The settings give way down to 240 px and then scroll; the preview pane keeps its box whole.
    EXPECT_GE(split->widget(1)->minimumWidth(), 240);
    EXPECT_LT(split->widget(1)->minimumWidth(), 320);
    EXPECT_GE(split->widget(2)->minimumSizeHint().width(), 236 + 2 * 10);
    // A wider window widens only the configuration pane.
    const int config = split->widget(1)->width();
    w->resize(1330 + 200, 820);
    QCoreApplication::processEvents();
    EXPECT_EQ(split->widget(0)->width(), 300);
    EXPECT_EQ(split->widget(2)->width(), 280);
    EXPECT_EQ(split->widget(1)->width(), config + 200);
    w->close();
    wait_for_batch_workers();
}

TEST(BatchWindow, ListAddRemoveResetAndTheLastBatchList) {
    testing::TempDir dir;
    const auto a = write_picture(dir.path(), "a.png", 16, 16).string();
    const auto b = write_picture(dir.path(), "b.png", 16, 16).string();
    const auto c = write_picture(dir.path(), "c.png", 16, 16).string();
    Harness h;
    QPointer<BatchWindow> w = open_batch(h, 1, {a, b});

    // Adding skips what is listed, keeps the chosen order, and clears the selection.
    h.choosers->files.push_back({q(b), q(c), q(a)});
    w->add_files();
    EXPECT_EQ(h.choosers->last_title, QString::fromUtf8("Ajouter des fichiers"));
    EXPECT_EQ(h.choosers->last_filters, "Images (PNG, JPG, SVG) (*.png *.jpg *.jpeg *.webp *.svg)");
    EXPECT_EQ(w->files(), (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(w->files_header()->text(), q(t("batch_files_header", {{"n", 3}})));
    EXPECT_EQ(w->run_button()->text(), q(t("batch_launch_btn", {{"n", 3}, {"plural", "s"}})));
    EXPECT_TRUE(w->list()->selectedItems().isEmpty());
    // Additions leave the stored last batch list as it was at opening.
    EXPECT_EQ(h.win->state().last_batch_list, (std::vector<std::string>{a, b}));

    // The Delete key removes the selected rows.
    w->list()->item(0)->setSelected(true);
    w->list()->item(2)->setSelected(true);
    QTest::keyClick(w->list(), Qt::Key_Delete);
    EXPECT_EQ(w->files(), std::vector<std::string>{b});
    EXPECT_EQ(h.win->state().last_batch_list, (std::vector<std::string>{a, b}));

    // Removing nothing does nothing; removing the last one empties everything.
    w->list()->clearSelection();
    w->remove_selected();
    EXPECT_EQ(w->files().size(), 1u);
    w->list()->item(0)->setSelected(true);
    wait_for_batch_workers();
    w->remove_selected();
    EXPECT_TRUE(w->files().empty());
    EXPECT_TRUE(h.win->state().last_batch_list.empty());
    EXPECT_EQ(w->preview()->message(), q(t("batch_no_file")));
    EXPECT_EQ(w->preview()->name_line(), QString());
    EXPECT_EQ(w->files_header()->text(), q(t("batch_files_header", {{"n", 0}})));

    // Run with an empty list does nothing and the window stays.
    QSignalSpy started(w.data(), &BatchWindow::run_started);
    w->run_button()->click();
    EXPECT_EQ(started.count(), 0);
    EXPECT_TRUE(w && w->isVisible());

    // Reset empties the list and the name preview, and keeps the settings.
    h.choosers->files.push_back({q(a)});
    w->add_files();
    w->prefix_edit()->setText("x_");
    w->reset();
    EXPECT_TRUE(w->files().empty());
    EXPECT_EQ(w->name_preview()->text(), QString());
    EXPECT_EQ(w->prefix_edit()->text(), "x_");
    EXPECT_EQ(w->windowTitle(), q(t("batch_win_title", {{"mode", t("batch_win_title_fixed")}, {"n", 0}})));
    // An empty list has nothing to run, and the button shows it; a picture added wakes it.
    EXPECT_FALSE(w->run_button()->isEnabled());
    h.choosers->files.push_back({q(a)});
    w->add_files();
    EXPECT_TRUE(w->run_button()->isEnabled());
    w->remove_selected();
    w->list()->selectAll();
    w->remove_selected();
    EXPECT_FALSE(w->run_button()->isEnabled());
    w->close();
    wait_for_batch_workers();
}

TEST(BatchWindow, SuffixRulesAndSettingsStayInTheWindow) {
    testing::TempDir dir;
    const auto a = write_picture(dir.path(), "a.png", 16, 16).string();
    Harness h;
    const AnimTabState before = h.win->state().anim;
    QPointer<BatchWindow> w = open_batch(h, 0, {a});
    EXPECT_EQ(w->suffix_edit()->text(), "_Elvarin_Halo");

    // A typed suffix survives other changes and yields to an effect change.
    w->suffix_edit()->setText("_v2");
    w->opacity_slider()->move_to(55);
    EXPECT_EQ(w->suffix_edit()->text(), "_v2");
    EXPECT_EQ(w->anim().opacity, 55);
    w->on_effect_changed(q(effect_display_name("Pulse Sonar")));
    EXPECT_EQ(w->suffix_edit()->text(), "_Elvarin_Pulse_Sonar");
    // The effect's parameter rows follow it.
    EXPECT_EQ(w->anim().ep1, 2);
    EXPECT_EQ(w->anim().ep2, 1.5);
    EXPECT_FALSE(w->ep2_row()->isHidden());
    EXPECT_EQ(w->ep2_label()->text(), q(param_label("Vitesse expans.")));
    w->on_effect_changed(q(effect_display_name("Flash")));
    EXPECT_TRUE(w->ep2_row()->isHidden());
    EXPECT_EQ(w->anim().ep2, 1.5);  // a hidden row keeps its value
    EXPECT_EQ(w->anim().ep1, 0.8);

    // Apply effect off and on.
    w->effect_on_box()->setChecked(false);
    EXPECT_EQ(w->suffix_edit()->text(), "_Elvarin_anim");
    w->effect_on_box()->setChecked(true);
    EXPECT_EQ(w->suffix_edit()->text(), "_Elvarin_Flash");

    // The speed label: whole milliseconds and frames per second with one decimal.
    w->speed_slider()->move_to(20);
    EXPECT_EQ(w->speed_value()->text(), QString::fromUtf8("20ms·50.0fps"));
    EXPECT_EQ(batch_speed_text(80), "80ms·12.5fps");
    EXPECT_EQ(batch_speed_text(137.9), "137ms·7.3fps");

    // Sync, then choosing the effect colour switches it off and hides the note.
    w->toggle_sync();
    EXPECT_TRUE(w->anim().sync);
    EXPECT_FALSE(w->sync_note()->isHidden());
    EXPECT_EQ(w->anim().fx_hex, w->anim().icon_hex);
    h.choosers->colours.push_back(QColor("#00aa11"));
    w->pick_colour(ColourTarget::icon);
    EXPECT_EQ(h.choosers->last_title, q(t("colorpicker_icon_title")));
    EXPECT_EQ(w->anim().icon_hex, "#00aa11");
    EXPECT_EQ(w->anim().fx_hex, "#00aa11");  // sync on: the effect follows
    h.choosers->colours.push_back(QColor("#ff6600"));
    w->pick_colour(ColourTarget::second);
    EXPECT_EQ(h.choosers->last_title, q(t("colorpicker_effect_title")));
    EXPECT_FALSE(w->anim().sync);
    EXPECT_TRUE(w->sync_note()->isHidden());
    EXPECT_EQ(w->anim().fx_hex, "#ff6600");
    // A cancelled chooser changes nothing.
    w->pick_colour(ColourTarget::icon);
    EXPECT_EQ(w->anim().icon_hex, "#00aa11");

    // Nothing flowed back to the main window.
    EXPECT_EQ(h.win->state().anim.params, before.params);
    EXPECT_EQ(h.win->state().anim.colour_sync, before.colour_sync);
    w->close();
    wait_for_batch_workers();
}

TEST(BatchWindow, FixedFrameTypeRowsAndSuffix) {
    testing::TempDir dir;
    const auto a = write_picture(dir.path(), "a.png", 16, 16).string();
    Harness h;
    h.win->state().fixed.colour_sync = true;  // the batch always opens with sync off
    QPointer<BatchWindow> w = open_batch(h, 1, {a});
    EXPECT_FALSE(w->fixed_sync());
    w->fp3_slider()->move_to(9);
    w->on_frame_type_changed(q(frame_type_display_name("Pin localisation")));
    EXPECT_EQ(w->fixed().frame_type, "Pin localisation");
    EXPECT_EQ(w->suffix_edit()->text(), "_Elvarin_Pin_localisation");
    EXPECT_EQ(w->fp2_label()->text(), QString());
    EXPECT_EQ(w->fp2_value()->text(), QString());
    EXPECT_FALSE(w->fp2_slider()->isHidden());
    EXPECT_EQ(w->fixed().fp1, 18);
    EXPECT_EQ(w->fixed().fp2, 2);
    EXPECT_EQ(w->fixed().fp3, 4);  // the icon margin goes back to 4

    w->frame_on_box()->setChecked(false);
    EXPECT_EQ(w->suffix_edit()->text(), "_Elvarin_sans_encadrement");
    // With the frame off, a new type leaves the suffix alone.
    w->on_frame_type_changed(q(frame_type_display_name("Hexagone")));
    EXPECT_EQ(w->suffix_edit()->text(), "_Elvarin_sans_encadrement");
    EXPECT_TRUE(w->name_preview()->text().endsWith("a_Elvarin_sans_encadrement.png"));

    // Colours: sync copies the icon colour into the frame; the chooser keeps its own title.
    w->toggle_sync();
    EXPECT_TRUE(w->fixed_sync());
    EXPECT_EQ(w->fixed().color_hex, w->fixed().icon_hex);
    h.choosers->colours.push_back(QColor("#123456"));
    w->pick_colour(ColourTarget::icon);
    EXPECT_EQ(h.choosers->last_title, QString());
    EXPECT_EQ(w->fixed().icon_hex, "#123456");
    EXPECT_EQ(w->fixed().color_hex, "#123456");
    h.choosers->colours.push_back(QColor("#abcdef"));
    w->pick_colour(ColourTarget::second);
    EXPECT_EQ(h.choosers->last_title, QString());
    EXPECT_FALSE(w->fixed_sync());
    EXPECT_EQ(w->fixed().color_hex, "#abcdef");
    EXPECT_EQ(w->fixed().icon_hex, "#123456");
    w->close();
    wait_for_batch_workers();
}

TEST(BatchWindow, TheWheelScrollsTheSettingsWhileTheWindowIsOpen) {
    testing::TempDir dir;
    const auto a = write_picture(dir.path(), "a.png", 16, 16).string();
    Harness h;
    h.win->show();
    QPointer<BatchWindow> w = open_batch(h, 0, {a});
    w->show();
    w->resize(w->minimumSize());
    w->settings_area()->widget()->setMinimumHeight(3000);
    QCoreApplication::processEvents();
    QScrollBar* bar = w->settings_area()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 200);
    auto wheel = [](QWidget* target, int delta) {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    };
    // Anywhere in the application, even over the main window.
    wheel(h.win.get(), -240);
    EXPECT_EQ(bar->value(), 2 * bar->singleStep());
    wheel(w->list(), 120);
    EXPECT_EQ(bar->value(), bar->singleStep());
    wheel(w->list(), 119);  // less than a notch: truncated to nothing
    EXPECT_EQ(bar->value(), bar->singleStep());
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);  // closing deletes the window and its wheel binding with it
    wheel(h.win.get(), -240);  // nothing to scroll, nothing breaks
    wait_for_batch_workers();
}

TEST(BatchPreview, TheCheckerboardHasEightPixelSquaresInTwoColours) {
    const Image& b = batch_checker_board();
    ASSERT_EQ(b.width(), 220);
    ASSERT_EQ(b.height(), 220);
    struct P {
        int x, y;
        Rgba c;
    };
    const Rgba light{38, 44, 56, 255}, dark{22, 26, 34, 255};
    for (const P& p : {P{0, 0, light}, P{7, 7, light}, P{8, 0, dark}, P{0, 8, dark}, P{8, 8, light}, P{215, 0, light},
                       P{216, 0, dark}, P{219, 0, dark}, P{219, 219, light}, P{219, 215, dark}})
        EXPECT_EQ(b.pixel(p.x, p.y), p.c) << p.x << "," << p.y;
}

TEST(BatchPreview, FrameOffSqueezesThePictureToASquare) {
    testing::TempDir dir;
    // A wide opaque bar: without a frame it fills 372/512 of the box, square.
    Image bar(64, 16, {250, 0, 0, 255});
    const auto p = dir / "bar.png";
    write_png_file(bar, p);
    BatchFixedParams fp;
    fp.frame_on = false;
    const Image out = render_batch_fixed_preview(p, fp);
    ASSERT_EQ(out.width(), 220);
    // 70/512 of 220 is about 30; 442/512 about 190.
    for (auto [x, y] : {std::pair{110, 110}, std::pair{110, 36}, std::pair{36, 110}, std::pair{184, 184}})
        EXPECT_NEAR(out.pixel(x, y).r, 250, 2) << x << "," << y;
    EXPECT_EQ(out.pixel(110, 24), batch_checker_board().pixel(110, 24));
    EXPECT_EQ(out.pixel(24, 110), batch_checker_board().pixel(24, 110));
}

TEST(BatchPreview, LateResultsAreDroppedWhenTheSelectionMovesOn) {
    testing::TempDir dir;
    std::vector<std::string> files;
    for (const char* n : {"a.png", "b.png", "c.png"}) files.push_back(write_picture(dir.path(), n, 24, 24).string());
    Harness h;
    QPointer<BatchWindow> w = open_batch(h, 1, files);
    BatchPreview* pv = w->preview();
    QSignalSpy shown(pv, &BatchPreview::result_shown);
    QSignalSpy dropped(pv, &BatchPreview::result_dropped);
    // The first picture is previewed 150 ms after opening.
    ASSERT_TRUE(shown.wait(10000));
    EXPECT_EQ(pv->name_line(), "a.png");
    EXPECT_TRUE(pv->has_image());
    shown.clear();

    // Three clicks before any result can come back: only the last one shows.
    w->list()->setCurrentRow(1);
    w->list()->setCurrentRow(2);
    w->list()->setCurrentRow(0);
    EXPECT_EQ(pv->message(), q(t("batch_generating")));
    EXPECT_FALSE(pv->has_image());
    wait_for_batch_workers();
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(dropped.count(), 2);
    EXPECT_EQ(shown.front().front().value<quint64>(), pv->token());
    EXPECT_EQ(pv->name_line(), "a.png");
    EXPECT_TRUE(pv->has_image());

    // Two rows selected while a picture is computed: the late result never replaces the count.
    shown.clear();
    dropped.clear();
    w->list()->setCurrentRow(1);
    w->list()->item(2)->setSelected(true);
    EXPECT_EQ(pv->message(), q(t("batch_n_selected", {{"n", 2}})));
    wait_for_batch_workers();
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_EQ(pv->message(), q(t("batch_n_selected", {{"n", 2}})));
    EXPECT_EQ(pv->name_line(), QString());

    // Reset while a picture is computed keeps "No file".
    w->list()->setCurrentRow(1);
    w->reset();
    wait_for_batch_workers();
    EXPECT_EQ(pv->message(), q(t("batch_no_file")));
    EXPECT_FALSE(pv->has_image());

    // Closing while a worker runs: the result finds no window.
    h.choosers->files.push_back({q(files[0])});
    w->add_files();
    w->list()->setCurrentRow(0);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    wait_for_batch_workers();
    EXPECT_FALSE(w);
}

TEST(BatchPreview, AnimationLoopsAndAFailureShowsItsMessage) {
    testing::TempDir dir;
    const auto a = write_picture(dir.path(), "a.png", 20, 20).string();
    const auto bad = (dir / "broken.png").string();
    testing::write_file(bad, "not a picture");
    Harness h;
    QPointer<BatchWindow> w = open_batch(h, 0, {a, bad});
    BatchPreview* pv = w->preview();
    QSignalSpy shown(pv, &BatchPreview::result_shown);
    ASSERT_TRUE(shown.wait(20000));
    EXPECT_EQ(pv->frame_count(), 24u);
    EXPECT_TRUE(pv->animating());
    w->speed_slider()->set_value(5);
    EXPECT_EQ(pv->animation_interval_ms(), 20);
    w->speed_slider()->set_value(137.8);
    EXPECT_EQ(pv->animation_interval_ms(), 137);

    // A setting change drops the image at once and waits 300 ms.
    w->thickness_slider()->move_to(7);
    EXPECT_FALSE(pv->animating());
    EXPECT_FALSE(pv->has_image());
    EXPECT_TRUE(pv->refresh_pending());
    ASSERT_TRUE(shown.wait(20000));
    EXPECT_TRUE(pv->animating());

    w->list()->setCurrentRow(1);
    ASSERT_TRUE(shown.wait(10000));
    EXPECT_TRUE(pv->message().startsWith(QString::fromUtf8("⚠ ")));
    EXPECT_GT(pv->message().size(), 3);
    EXPECT_EQ(pv->name_line(), "broken.png");
    w->close();
    wait_for_batch_workers();
}

}  // namespace
}  // namespace elvarin
