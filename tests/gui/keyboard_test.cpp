// The desktop program from the keyboard: Tab reaches the drop zone, Enter or
// Space opens the file dialog, Ctrl+O / Ctrl+B / Ctrl+S, visible focus frames,
// slider steps of one shown unit, and no default button in the batch window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "gui/animated/animations_tab.h"
#include "gui/widgets/dark_style.h"
#include "gui/widgets/drop_zone.h"
#include "gui/widgets/widget_style.h"
#include "gui/batch/batch_window.h"
#include "gui/fixed/fixed_tab.h"
#include "gui/gui_support.h"
#include "i18n/messages.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

using elvarin::testing::Harness;
using elvarin::testing::q;
using elvarin::testing::write_picture;

// QTest key clicks and hasFocus() depend on an active window, so each test calls this before it
// sends keys or checks focus. The wait lets the platform finish the activation. The function
// returns void because GoogleTest's ASSERT macros need that in a helper.
void activate(QWidget& w) {
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

TEST(Keyboard, TabReachesTheDropZoneAndEnterOrSpaceOpensTheFileDialog) {
    Harness h;
    activate(*h.win);
    for (int tab = 0; tab < 2; ++tab) {
        h.win->tabs()->setCurrentIndex(tab);
        DropZone* zone = tab == 0 ? h.win->animations_tab()->drop_zone() : h.win->fixed_tab()->drop_zone();
        h.win->tabs()->setFocus();
        bool reached = false;
        // Each Tab goes to whichever widget holds the focus at that moment, so the loop walks the
        // real focus chain. The cap of 200 ends the walk when the zone is not in the chain.
        for (int i = 0; i < 200 && !reached; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached = QApplication::focusWidget() == zone;
        }
        ASSERT_TRUE(reached) << "tab " << tab;
        // Both passes share one harness, so the calls are counted from here: three keys raise the
        // count from n to n + 3. Key_Return is the main key and Key_Enter the keypad one; Qt
        // reports them as different keys.
        const int before = h.choosers->open_calls;
        QTest::keyClick(zone, Qt::Key_Return);
        QTest::keyClick(zone, Qt::Key_Enter);
        QTest::keyClick(zone, Qt::Key_Space);
        EXPECT_EQ(h.choosers->open_calls, before + 3);
        // The dialog title is a fixed French text, although the test program runs with the English
        // catalogue.
        EXPECT_EQ(h.choosers->last_title, QString::fromUtf8("Ouvrir une image"));
        EXPECT_TRUE(zone->toolTip().contains("Ctrl+O")) << zone->toolTip().toStdString();
    }
}

TEST(Keyboard, ShortcutsOpenCreateAndBatchFromEitherTab) {
    Harness h;
    activate(*h.win);
    for (int tab = 0; tab < 2; ++tab) {
        h.win->tabs()->setCurrentIndex(tab);
        QApplication::processEvents();
        // After a tab change no widget may hold the focus. The key then goes to the window itself,
        // which must react to the shortcuts just the same.
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : h.win.get();
        // Ctrl+O and Ctrl+B both raise this one counter, so the title recorded after each key
        // tells which dialog was asked for.
        const int before = h.choosers->open_calls;
        QTest::keyClick(focus, Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(h.choosers->open_calls, before + 1);
        EXPECT_EQ(h.choosers->last_title, QString::fromUtf8("Ouvrir une image"));
        QTest::keyClick(focus, Qt::Key_B, Qt::ControlModifier);
        EXPECT_EQ(h.choosers->open_calls, before + 2);
        EXPECT_EQ(h.choosers->last_title, QString::fromUtf8("Selectionner les images a traiter"));
        // Without a picture the tab's own create command answers in its status line.
        QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
        const QString status = tab == 0 ? h.win->animations_tab()->status() : h.win->fixed_tab()->status();
        EXPECT_EQ(status, q(t("status_no_image"))) << "tab " << tab;
        const QPushButton* create = tab == 0 ? h.win->animations_tab()->create_button() : h.win->fixed_tab()->export_button();
        const QPushButton* batch = tab == 0 ? h.win->animations_tab()->batch_button() : h.win->fixed_tab()->batch_button();
        EXPECT_TRUE(create->toolTip().contains("Ctrl+S")) << create->toolTip().toStdString();
        EXPECT_TRUE(batch->toolTip().contains("Ctrl+B")) << batch->toolTip().toStdString();
    }
}

// A control looks different while it has the focus.
void expect_focus_frame(QWidget& window, QWidget* control) {
    // The focus is taken away first: if the control still had it, both grabs would show the
    // focused look and the comparison would prove nothing.
    window.setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(control->hasFocus());
    const QImage plain = control->grab().toImage();
    // The reason given is the one a real Tab press carries, so a control that reacts only to
    // keyboard focus reacts here too.
    control->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(control->hasFocus()) << control->metaObject()->className();
    EXPECT_NE(control->grab().toImage(), plain) << control->metaObject()->className();
}

// Each control is drawn without and with the focus and the two pictures must differ, first in the
// main window and then in the batch window.
TEST(Keyboard, FocusedControlsShowAFrame) {
    // The program's whole look, as the entry point sets it.
    qApp->setStyleSheet(application_style_sheet());
    testing::TempDir dir;
    const auto a = write_picture(dir.path(), "a.png", 16, 16).string();
    Harness h;
    activate(*h.win);
    AnimationsTab& tab = *h.win->animations_tab();
    for (QWidget* c : std::vector<QWidget*>{tab.drop_zone(), tab.speed_slider(), tab.effect_combo(), tab.tint_box(),
                                                      tab.create_button(), tab.batch_button(), tab.icon_colour_button()})
        expect_focus_frame(*h.win, c);

    QPointer<BatchWindow> w = open_batch_with_paths(*h.win, {a});
    // Only one window is active at a time, and hasFocus() is true only inside the active one, so
    // the batch window has to take over before its controls are tried.
    activate(*w);
    for (QWidget* c : std::vector<QWidget*>{w->list(), w->speed_slider(), w->prefix_edit(), w->add_button(),
                                                      w->effect_combo()})
        expect_focus_frame(*w, c);
    w->close();
    // The style sheet belongs to the application, not to a window, so it is cleared for the tests
    // that run later in this process.
    qApp->setStyleSheet(QString());
}

TEST(Keyboard, SlidersStepByOneShownUnitAndTenOnPageKeysAndTrackClicks) {
    Harness h;
    activate(*h.win);
    AnimationsTab& tab = *h.win->animations_tab();
    struct Case {
        ValueSlider* slider;
        double unit;
    };
    // Speed in steps of 10 ms, thickness 1 px, opacity 1 %, the Halo thickness 1 px.
    for (const Case& c : {Case{tab.speed_slider(), 10.0}, Case{tab.thickness_slider(), 1.0},
                          Case{tab.opacity_slider(), 1.0}, Case{tab.ep1_slider(), 1.0}, Case{tab.margin_slider(), 1.0}}) {
        ValueSlider* s = c.slider;
        // The middle of the range leaves room for steps in both directions.
        s->set_value((s->lo() + s->hi()) / 2);
        s->setFocus();
        // The middle may fall between two units, and the first step is expected from the nearest
        // whole one. With a unit of 10, a value of 54 gives a start of 50, and Right must then
        // reach 60.
        const double start = std::round(s->value_real() / c.unit) * c.unit;
        QTest::keyClick(s, Qt::Key_Right);
        EXPECT_DOUBLE_EQ(s->value_real(), start + c.unit);
        QTest::keyClick(s, Qt::Key_Left);
        QTest::keyClick(s, Qt::Key_Left);
        // Right led to start + 1 unit, so two steps left end one unit below the start.
        EXPECT_DOUBLE_EQ(s->value_real(), start - c.unit);
        QTest::keyClick(s, Qt::Key_PageUp);
        // Ten units up from start - 1 is start + 9, cut at the upper end of the range.
        EXPECT_DOUBLE_EQ(s->value_real(), std::min(s->hi(), start + 9 * c.unit));
        QTest::keyClick(s, Qt::Key_PageDown);
        // Ten units down from start + 9 is start - 1 again. This relies on a range with at least
        // nine units above the start, so that PageUp was not cut.
        EXPECT_DOUBLE_EQ(s->value_real(), start - c.unit);
        // A click on the track beyond the knob moves ten units towards it.
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() - 2, s->height() / 2));
        // The click lands 2 px from the right end, beyond the knob, so the value goes from start -
        // 1 to start + 9 as with PageUp.
        EXPECT_DOUBLE_EQ(s->value_real(), std::min(s->hi(), start + 9 * c.unit));
        QTest::keyClick(s, Qt::Key_End);
        EXPECT_DOUBLE_EQ(s->value_real(), s->hi());
    }
    // The speed label follows the key steps.
    tab.speed_slider()->set_value(80);
    tab.speed_slider()->setFocus();
    // One key step is 10 ms, so 80 becomes 90. Only the beginning of the label is compared, which
    // leaves the text after the delay free.
    QTest::keyClick(tab.speed_slider(), Qt::Key_Right);
    EXPECT_TRUE(tab.speed_value()->text().startsWith("90 ms")) << tab.speed_value()->text().toStdString();
}

// In a QDialog, push buttons are auto-default unless told otherwise, and Enter in a line edit then
// clicks one of them. The test types into both fields, presses both Enter keys and checks that no
// dialog opened, the window stayed and the file list is unchanged.
TEST(Keyboard, EnterInThePrefixOrSuffixOpensNoDialog) {
    testing::TempDir dir;
    const auto a = write_picture(dir.path(), "a.png", 16, 16).string();
    Harness h;
    QPointer<BatchWindow> w = open_batch_with_paths(*h.win, {a});
    activate(*w);
    for (QLineEdit* e : {w->prefix_edit(), w->suffix_edit()}) {
        e->setFocus();
        QTest::keyClicks(e, "x");
        QTest::keyClick(e, Qt::Key_Return);
        QTest::keyClick(e, Qt::Key_Enter);
    }
    EXPECT_EQ(h.choosers->open_calls, 0);
    EXPECT_EQ(h.choosers->folder_calls, 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->files().size(), 1u);
    // Both flags are checked on each button, because an auto-default button can become the default
    // one when the focus moves.
    for (QPushButton* b : w->findChildren<QPushButton*>()) EXPECT_FALSE(b->autoDefault() || b->isDefault()) << b->text().toStdString();
    w->close();
}

}  // namespace
}  // namespace elvarin
