// Every window on the screens people use — 1920×1080, 1366×768, 1024×600 and
// 1600×1000 at scale factor 2 — in every language: each control and each
// value label lies inside the visible area of its window, or inside a scroll
// area that can bring it whole into view; a dialog that changes size stays in
// the free area of the screen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <cstdlib>

#include "app/window_fit.h"
#include "gui/animated/animations_tab.h"
#include "gui/animated/export_summary_dialog.h"
#include "gui/app/about_dialog.h"
#include "gui/app/settings_dialog.h"
#include "gui/batch/existing_files_dialog.h"
#include "gui/batch/batch_preview_view.h"
#include "gui/batch/batch_summary_dialog.h"
#include "gui/batch/batch_window.h"
#include "gui/batch/progress_window.h"
#include "gui/catalogue/integration_dialog.h"
#include "gui/fixed/fixed_tab.h"
#include "gui/gui_support.h"
#include "gui/widgets/desktop_open.h"
#include "gui/widgets/screen_fit.h"
#include "i18n/lang.h"
#include "i18n/messages.h"
#include "platform/settings_file.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

using elvarin::testing::AvailableAreaOverride;
using elvarin::testing::Harness;
using elvarin::testing::q;
using elvarin::testing::write_picture;

struct Screen {
    const char* name;
    int width, height;
    double scale;
};
// The physical screens, with a 40 px task bar.
constexpr Screen SCREENS[] = {{"1920x1080", 1920, 1080, 1.0},
                              {"1366x768", 1366, 768, 1.0},
                              {"1024x600", 1024, 600, 1.0},
                              {"1600x1000 at 2", 1600, 1000, 2.0}};
constexpr const char* LANGUAGES[] = {"fr", "en", "de", "es", "it"};

QRect logical_area(const Screen& s) {
    return QRect(0, 0, static_cast<int>(s.width / s.scale), static_cast<int>((s.height - 40) / s.scale));
}

QRect with_frame(const QWidget& w) {
    if (w.isVisible() && w.frameGeometry() != w.geometry()) return w.frameGeometry();
    return w.geometry().adjusted(-TYPICAL_FRAME.left, -TYPICAL_FRAME.top, TYPICAL_FRAME.right, TYPICAL_FRAME.bottom);
}

std::string describe(const QWidget* w) {
    std::string text = w->property("text").toString().toStdString();
    if (const auto* c = qobject_cast<const QComboBox*>(w)) text = c->currentText().toStdString();
    return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() + " \"" + text + "\"";
}

bool is_control(const QWidget* w) {
    if (qobject_cast<const QScrollBar*>(w)) return false;
    if (qobject_cast<const QTabBar*>(w->parentWidget())) return false;  // the tab bar's own scroll buttons
    if (const auto* l = qobject_cast<const QLabel*>(w)) return !l->text().isEmpty() || !l->pixmap().isNull();
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QSlider*>(w) || qobject_cast<const QLineEdit*>(w);
}

// The part of a control that shows something: a text or a box is left
// aligned in a cell as wide as its row, a slider's track can be seen in part.
int shown_width(const QWidget* w) {
    constexpr int SLIDER_PART = 60;
    if (qobject_cast<const QSlider*>(w)) return std::min(w->width(), SLIDER_PART);
    const auto* l = qobject_cast<const QLabel*>(w);
    if (l && (l->wordWrap() || !(l->alignment() & Qt::AlignLeft) || (l->alignment() & Qt::AlignHCenter))) return w->width();
    if (l || (qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QPushButton*>(w)))
        return std::min(w->width(), w->sizeHint().width());
    return w->width();
}

// Why `w` cannot be seen whole, or nothing. Up to the window, each parent
// must hold it, except a scroll area's viewport, which must be large enough
// for it and able to scroll over all of its content.
std::optional<std::string> clipped(const QWidget* w) {
    QRect r(w->pos(), QSize(shown_width(w), w->height()));
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const auto* area = p->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(p->parentWidget()) : nullptr;
        if (area && area->viewport() == p) {
            if (r.width() > p->width() || r.height() > p->height()) return "larger than its scroll area's view";
            const auto* scroll = qobject_cast<const QScrollArea*>(area);
            const QWidget* content = scroll ? scroll->widget() : nullptr;
            if (content) {
                if (content->width() - p->width() > area->horizontalScrollBar()->maximum() + 1)
                    return "beyond the view of a scroll area that cannot scroll sideways to it";
                if (content->height() - p->height() > area->verticalScrollBar()->maximum() + 1)
                    return "below the view of a scroll area that cannot scroll down to it";
            }
            r = QRect(QPoint(0, 0), r.size());  // scrolled into view
        } else if (!p->rect().contains(r)) {
            return "cut by " + describe(p);
        }
        if (p->isWindow()) return std::nullopt;
        r.translate(p->pos());
    }
    return std::nullopt;
}

// The text a control shows is not cut inside it either.
std::optional<std::string> text_cut(const QWidget* w) {
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText) return std::nullopt;
        const QFontMetrics fm(l->font());
        for (const QString& line : l->text().split('\n'))
            if (fm.horizontalAdvance(line) > l->contentsRect().width()) return "its text is wider than the label";
    } else if (const auto* b = qobject_cast<const QPushButton*>(w)) {
        // A link-like button without padding needs its text's width only.
        const int text = b->fontMetrics().horizontalAdvance(b->text());
        if (!b->text().isEmpty() && b->width() < std::min(b->sizeHint().width(), text + 8))
            return "its text is wider than the button";
    } else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
        if (c->width() < c->minimumSizeHint().width()) return "narrower than its current name";
    }
    return std::nullopt;
}

// Every visible control of the window that cannot be seen whole.
std::vector<std::string> unreadable(const QWidget& window) {
    std::vector<std::string> out;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisible() || !is_control(w) || w->window() != &window) continue;
        if (auto why = clipped(w)) out.push_back(describe(w) + ": " + *why);
        else if (auto cut = text_cut(w)) out.push_back(describe(w) + ": " + *cut);
    }
    return out;
}

void expect_readable(const QWidget& window, const std::string& what) {
    QApplication::processEvents();
    const QRect area = available_area(&window);
    EXPECT_TRUE(area.contains(with_frame(window)))
        << what << ": window " << with_frame(window).x() << "," << with_frame(window).y() << " "
        << with_frame(window).width() << "x" << with_frame(window).height() << " outside the free area";
    for (const std::string& line : unreadable(window)) ADD_FAILURE() << what << ": " << line;
}

class ScreenLayout : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { set_lang(GetParam()); }
    void TearDown() override { set_lang("en"); }
};

TEST_P(ScreenLayout, MainWindowShowsThePreviewWholeAndEveryControl) {
    testing::TempDir dir;
    const auto picture = write_picture(dir.path(), "logo.png", 40, 30);
    for (const Screen& s : SCREENS) {
        const std::string where = std::string(GetParam()) + " " + s.name;
        const AvailableAreaOverride screen(logical_area(s));
        Harness h;
        h.win->show();
        h.load(picture);
        for (int tab = 0; tab < 2; ++tab) {
            h.win->tabs()->setCurrentIndex(tab);
            QApplication::processEvents();
            expect_readable(*h.win, where + " tab " + std::to_string(tab));
            // The preview is the point of the window: whole in view as it opens.
            const QLabel* preview = tab == 0 ? h.win->animations_tab()->preview_area() : h.win->fixed_tab()->preview_area();
            const QRect shown(preview->mapTo(h.win.get(), QPoint(0, 0)), preview->size());
            EXPECT_TRUE(h.win->rect().contains(shown)) << where << " tab " << tab;
            const auto* panel = h.win->tabs()->widget(tab)->findChild<QScrollArea*>("panelscroll");
            ASSERT_NE(panel, nullptr);
            const QRect in_view(preview->mapTo(panel->viewport(), QPoint(0, 0)), preview->size());
            EXPECT_TRUE(panel->viewport()->rect().contains(in_view))
                << where << " tab " << tab << ": the preview at " << in_view.y() << ", " << in_view.height()
                << " px high, in a view " << panel->viewport()->height() << " px high";
        }
    }
}

TEST_P(ScreenLayout, BatchWindowShowsEveryControlAndValueInBothModes) {
    testing::TempDir dir;
    const auto a = write_picture(dir.path(), "a.png", 16, 16).string();
    for (const Screen& s : SCREENS) {
        const AvailableAreaOverride screen(logical_area(s));
        for (int tab = 0; tab < 2; ++tab) {
            const std::string where = std::string(GetParam()) + " " + s.name + (tab ? " fixed" : " anim");
            Harness h;
            h.win->tabs()->setCurrentIndex(tab);
            QPointer<BatchWindow> w = open_batch_with_paths(*h.win, {a});
            // The preview's first result names the picture and relabels the
            // window from a worker: the window is read once it has landed.
            QSignalSpy shown(w->preview(), &BatchPreview::result_shown);
            w->show();
            ASSERT_TRUE(shown.count() > 0 || shown.wait(60000)) << where;
            testing::wait_for_batch_workers();
            expect_readable(*w, where);
            // At its smallest too.
            w->resize(w->minimumSize());
            expect_readable(*w, where + " at its minimum size");
            // The progress window of its run, with its Stop button, then its end.
            if (tab == 1) {
                QSignalSpy started(w.data(), &BatchWindow::run_started);
                testing::TempDir out;  // empty: no question about existing files
                h.choosers->folders.push_back(q(out.path().string()));
                w->browse_output();
                w->run_button()->click();
                ASSERT_EQ(started.count(), 1);
                QPointer<ProgressWindow> pw = started.front().front().value<ProgressWindow*>();
                expect_readable(*pw, where + " progress");
                QSignalSpy ended(pw.data(), &ProgressWindow::run_ended);
                ASSERT_TRUE(ended.wait(60000));
                if (pw->summary()) {
                    expect_readable(*pw->summary(), where + " summary of the run");
                    pw->summary()->close();
                }
                expect_readable(*pw, where + " progress at its end");
                pw->close();
                testing::wait_for_batch_workers();
                continue;
            }
            w->close();
        }
    }
}

TEST_P(ScreenLayout, DialogsStayInTheFreeAreaAfterEveryChangeOfSize) {
    testing::TempDir src;
    testing::ScopedAppData appdata;
    const testing::AdminMachine admin;
    std::vector<IconRecord> records;
    for (int i = 0; i < 6; ++i) {
        IconRecord r;
        r.concept_name = "concept_" + std::to_string(i);
        r.path = (src.path() / ("concept_" + std::to_string(i) + ".png")).string();
        records.push_back(r);
    }
    for (const Screen& s : SCREENS) {
        const std::string where = std::string(GetParam()) + " " + s.name;
        const AvailableAreaOverride screen(logical_area(s));
        // The last run was in user mode: the dialog opens small, then grows by the administrator rows.
        update_settings([](ojson& settings) { settings["last_mode"] = "user"; });
        QPointer<IntegrationDialog> d = open_integration_dialog(nullptr, records, testing::test_services());
        expect_readable(*d, where + " integration");
        if (d->admin_radio()) {
            EXPECT_EQ(d->mode(), IntegrationMode::user);
            for (const IntegrationMode mode : {IntegrationMode::admin, IntegrationMode::user, IntegrationMode::admin}) {
                d->set_mode(mode);
                expect_readable(*d, where + " integration after a mode change");
                // It was centred and nobody moved it: centred again at its new size.
                const QRect outer = with_frame(*d), area = logical_area(s);
                if (outer.height() < area.height()) {
                    EXPECT_LE(std::abs(outer.center().y() - area.center().y()), 1) << where << " mode " << int(mode);
                }
            }
        }
        d->close();

        auto* summary = new BatchSummaryDialog(3, 5, {"b.png"}, "/tmp/out", {"a.png", "c.png"}, {}, testing::test_services(),
                                               nullptr, nullptr, 2, "/tmp/out/contact_sheet.html");
        expect_readable(*summary, where + " summary");
        delete summary;
        QDialog* failure = show_open_failure(nullptr, OpenTarget::page, "/tmp/out/a rather long folder name/contact_sheet.html");
        expect_readable(*failure, where + " failed open");
        delete failure;
        {
            ExistingFilesDialog existing({"a_Elvarin_Halo.apng", "b_Elvarin_Halo.apng"}, nullptr);
            existing.show();
            expect_readable(existing, where + " existing files");
            ExportSummaryDialog exported(2, "/tmp/out", {"a.png", "b.png"}, {}, testing::test_services(), nullptr);
            exported.show();
            expect_readable(exported, where + " export summary");
            SettingsDialog settings(nullptr, [] {});
            settings.show();
            expect_readable(settings, where + " settings");
            AboutDialog about(nullptr);
            about.show();
            expect_readable(about, where + " about");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FiveLanguages, ScreenLayout, ::testing::ValuesIn(LANGUAGES));

}  // namespace
}  // namespace elvarin
