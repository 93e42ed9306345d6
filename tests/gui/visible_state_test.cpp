// What the dark style must show: the item a keyboard moves to in an open
// drop-down, the checked level of the debug console, and no stray light
// bar on a batch drop-down.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <cmath>

#include "app/palette.h"
#include "gui/animated/animations_tab.h"
#include "gui/app/debug_console_window.h"
#include "gui/batch/batch_window.h"
#include "gui/gui_support.h"
#include "gui/widgets/dark_style.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

using elvarin::testing::Harness;

double luminance(QColor c) {
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The highest contrast against `background` inside `r` of the picture.
double strongest(const QImage& img, const QRect& r, QColor background) {
    double best = 1.0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.rect().contains(x, y)) best = std::max(best, contrast(img.pixelColor(x, y), background));
    return best;
}

// The program's own appearance while a test lives.
class VisibleState : public ::testing::Test {
protected:
    void SetUp() override {
        old_sheet_ = qApp->styleSheet();
        old_palette_ = QApplication::palette();
        apply_dark_appearance(*qApp);
    }
    void TearDown() override {
        qApp->setStyleSheet(old_sheet_);
        QApplication::setPalette(old_palette_);
    }

private:
    QString old_sheet_;
    QPalette old_palette_;
};

TEST_F(VisibleState, TheKeyboardsItemInAnOpenDropDownIsDrawn) {
    Harness h;
    h.win->show();
    QComboBox* combo = h.win->animations_tab()->effect_combo();
    combo->setCurrentIndex(0);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(view->isVisible());
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    ASSERT_EQ(view->currentIndex().row(), 2);
    QApplication::processEvents();
    const QImage shot = view->viewport()->grab().toImage();
    const QRect current = view->visualRect(view->currentIndex());
    const QRect other = view->visualRect(view->model()->index(4, 0));
    const QColor plain = shot.pixelColor(other.left() + 2, other.center().y());
    const QColor marked = shot.pixelColor(current.left() + 2, current.center().y());
    EXPECT_GE(contrast(marked, plain), 3.0) << marked.name().toStdString() << " on " << plain.name().toStdString();
    combo->hidePopup();
}

TEST_F(VisibleState, DebugConsoleLevelsShowWhichIsCheckedAgainstTheBar) {
    Harness h;
    DebugConsoleWindow console(h.win.get());
    console.show();
    QApplication::processEvents();
    const QColor bar(SIDE);
    for (const QString& choice : DebugConsoleWindow::level_choices()) {
        QRadioButton* b = console.level_button(choice);
        ASSERT_NE(b, nullptr);
        b->setChecked(true);
        b->clearFocus();
        QApplication::processEvents();
        QStyleOptionButton option;
        option.initFrom(b);
        const QRect box = b->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, b);
        for (const QString& other : DebugConsoleWindow::level_choices()) {
            QRadioButton* o = console.level_button(other);
            const QImage shot = o->grab().toImage();
            const QColor centre = shot.pixelColor(box.center());
            SCOPED_TRACE((choice + " checked, " + other).toStdString());
            // Either state stands out from the bar; checked and unchecked differ plainly at the centre.
            EXPECT_GE(strongest(shot, box, bar), 3.0);
            if (o->isChecked()) {
                EXPECT_GE(contrast(centre, bar), 3.0) << centre.name().toStdString();
            } else {
                EXPECT_LT(contrast(centre, bar), 1.5) << centre.name().toStdString();
            }
        }
    }
}

// The batch window's drop-downs are framed boxes of one colour: the arrow's
// button draws no lighter bar along their right border.
TEST_F(VisibleState, BatchDropDownsDrawNoLightBarOnTheirRightBorder) {
    testing::TempDir dir;
    const auto a = testing::write_picture(dir.path(), "a.png", 16, 16).string();
    for (int tab = 0; tab < 2; ++tab) {
        Harness h;
        h.win->tabs()->setCurrentIndex(tab);
        QPointer<BatchWindow> w = open_batch_with_paths(*h.win, {a});
        w->show();
        QApplication::processEvents();
        for (QComboBox* c : w->settings_area()->widget()->findChildren<QComboBox*>()) {
            const QImage shot = c->grab().toImage();
            // The column just inside the frame, over the button's height less the rounded corners.
            const QColor box(PANEL2);
            const int x = shot.width() - 3;
            for (int y = 4; y < shot.height() - 4; ++y)
                EXPECT_LT(contrast(shot.pixelColor(x, y), box), 1.5)
                    << c->currentText().toStdString() << " at " << x << "," << y << ": "
                    << shot.pixelColor(x, y).name().toStdString();
        }
        w->close();
    }
}

}  // namespace
}  // namespace elvarin
