// Every language's texts are shown whole: each label, button and list is at
// least as wide as the text it holds, rendered offscreen in the five languages.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QKeySequence>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>

#include "gui/animated/animations_tab.h"
#include "gui/animated/export_summary_dialog.h"
#include "gui/widgets/dark_style.h"
#include "gui/widgets/drop_zone.h"
#include "gui/widgets/widget_style.h"
#include "gui/batch/batch_summary_dialog.h"
#include "gui/batch/batch_window.h"
#include "gui/batch/existing_files_dialog.h"
#include "gui/fixed/fixed_tab.h"
#include "gui/gui_support.h"
#include "i18n/lang.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

using elvarin::testing::AvailableAreaOverride;
using elvarin::testing::Harness;
using elvarin::testing::write_picture;

// Measures texts with font metrics and holds them against the sizes of real widgets, in the
// language that SetUp chose before the test body builds its windows. The expect_ helpers do the
// comparing and expect widgets that are already shown and laid out, so the tests call show() and
// processEvents() first. Their checks do not stop a test, so one run reports all misfits. The last
// test stands apart: it switches Qt's own texts through apply_qt_language.
std::string where(const QWidget* w) { return w->objectName().toStdString() + " \"" + w->property("text").toString().toStdString() + "\""; }

// A one-line label shows its whole text; a wrapping one breaks only between
// words, each of which fits its width, and is tall enough for all its lines.
void expect_label_fits(const QLabel* l) {
    const QFontMetrics fm(l->font());
    // contentsRect leaves out the frame and the contents margins, so the text is held against the
    // room inside them.
    const int room = l->contentsRect().width();
    if (!l->wordWrap()) {
        // Each line is measured alone, since the widest one decides whether the label is wide
        // enough.
        for (const QString& line : l->text().split('\n'))
            EXPECT_LE(fm.horizontalAdvance(line), room) << where(l);
        return;
    }
    for (const QString& line : l->text().split('\n'))
        for (const QString& word : line.split(' ')) EXPECT_LE(fm.horizontalAdvance(word), room) << where(l) << " word " << word.toStdString();
    // heightForWidth expects the label's full width, margins included, so it gets width() and not
    // the narrower room.
    EXPECT_GE(l->height(), l->heightForWidth(l->width())) << where(l);
}

void expect_button_fits(const QPushButton* b) {
    // A text 60 px wide needs a button of at least 68 px; one that only just holds its text fails.
    EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 8) << b->text().toStdString();
}

// The drop-down shows every name whole, and the closed list its current one.
void expect_combo_fits(const QComboBox* c) {
    const QFontMetrics fm(c->font());
    for (int i = 0; i < c->count(); ++i) {
        // The view's minimum width can be read while the drop-down is closed, so no popup has to
        // open.
        EXPECT_LE(fm.horizontalAdvance(c->itemText(i)), c->view()->minimumWidth()) << c->itemText(i).toStdString();
        EXPECT_EQ(c->itemData(i, Qt::ToolTipRole).toString(), c->itemText(i));
    }
    // The size hint also counts the frame and the arrow, which the text's width alone would miss.
    EXPECT_GE(c->width(), c->sizeHint().width()) << c->currentText().toStdString();
}

// Exactly `lines` text lines high: no part of a further line shows.
void expect_whole_lines(const QPlainTextEdit* area, int lines) {
    // The first block stands for every line, so the first entry must not wrap: a wrapped block is
    // several lines high. A height of 16.5 px is rounded up to 17.
    const int line = static_cast<int>(
        std::ceil(area->document()->documentLayout()->blockBoundingRect(area->document()->firstBlock()).height()));
    // The document margin lies both above and below the text. With 17 px lines and a margin of 4,
    // six lines need a viewport of 6 * 17 + 8 = 110 px.
    const int margins = 2 * static_cast<int>(area->document()->documentMargin());
    const int text_h = area->viewport()->height() - margins;
    EXPECT_EQ(text_h, lines * line) << "viewport " << area->viewport()->height() << ", line " << line;
}

// The language outlives a test, so TearDown puts English back for the tests that follow in the
// same process. The area override is a member, so it is in place before SetUp and the test body,
// and the widths do not hang on the real screen.
class TextFit : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { set_lang(GetParam()); }
    void TearDown() override { set_lang("en"); }
    const AvailableAreaOverride desktop_{QRect(0, 0, 1920, 1040)};
};

TEST_P(TextFit, MainWindowLabelsListsAndTheFileInfoLine) {
    testing::TempDir dir;
    const auto picture = write_picture(dir.path(), "company logo with a_rather_long_file_name_that_has_no_space_to_break_at_all.png", 40, 30);
    Harness h;
    h.win->show();
    h.load(picture);
    for (int tab = 0; tab < 2; ++tab) {
        h.win->tabs()->setCurrentIndex(tab);
        // The page must be current and its layout done before its labels have their final widths
        // and count as visible.
        QApplication::processEvents();
        QWidget* page = h.win->tabs()->widget(tab);
        for (const QLabel* l : page->findChildren<QLabel*>()) {
            // Hidden or empty labels, the status line and labels that show a picture are left out.
            if (!l->isVisible() || l->text().isEmpty() || l->objectName() == "status" || !l->pixmap().isNull())
                continue;
            if (l->parentWidget() && qobject_cast<DropZone*>(l->parentWidget())) continue;
            expect_label_fits(l);
        }
        for (const QCheckBox* b : page->findChildren<QCheckBox*>())
            if (b->isVisible()) {
                // The size hint is used here because the check box needs room for its indicator
                // beside the text.
                EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
            }
        for (const QPushButton* b : page->findChildren<QPushButton*>())
            if (b->isVisible() && !b->text().isEmpty()) expect_button_fits(b);
        for (const QComboBox* c : page->findChildren<QComboBox*>())
            if (c->isVisible()) expect_combo_fits(c);
    }
    // The long name is shortened in its middle, never cut, and whole in the tool tip.
    const QLabel* info = h.win->animations_tab()->file_info();
    EXPECT_TRUE(info->toolTip().contains("a_rather_long_file_name_that_has_no_space_to_break_at_all.png"));
    EXPECT_TRUE(info->text().contains(QString::fromUtf8("…"))) << info->text().toStdString();
    EXPECT_TRUE(info->text().startsWith("company logo with a")) << info->text().toStdString();
    // 40 and 30 are the sizes given to write_picture: the shortening must spare the end of the
    // line as well as its start.
    EXPECT_TRUE(info->text().endsWith("40×30px")) << info->text().toStdString();
}

TEST_P(TextFit, BatchWindowAtItsMinimumSize) {
    testing::TempDir dir;
    const auto a = write_picture(dir.path(), "a.png", 16, 16).string();
    for (int tab = 0; tab < 2; ++tab) {
        Harness h;
        // The tab is chosen before the batch window is opened from the main window, so both tabs
        // get their own run.
        h.win->tabs()->setCurrentIndex(tab);
        QPointer<BatchWindow> w = open_batch_with_paths(*h.win, {a});
        w->show();
        // The minimum size is the tightest case a user can reach by resizing, so it is set before
        // anything is measured.
        w->resize(w->minimumSize());
        QApplication::processEvents();
        QWidget* settings = w->settings_area()->widget();
        for (const QLabel* l : settings->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty()) expect_label_fits(l);
        for (const QComboBox* c : settings->findChildren<QComboBox*>())
            if (c->isVisible()) expect_combo_fits(c);
        for (const QPushButton* b : w->findChildren<QPushButton*>())
            if (b->isVisible() && !b->text().isEmpty()) expect_button_fits(b);
        w->close();
    }
}

TEST_P(TextFit, QuestionButtonsAndSixLineLists) {
    // Eight names are more than the six lines expected below, so a box that grew with its list
    // would fail.
    const std::vector<std::string> names = {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png", "g.png", "h.png"};
    ExistingFilesDialog existing(names, nullptr);
    existing.show();
    QApplication::processEvents();
    for (const QPushButton* b : existing.findChildren<QPushButton*>()) expect_button_fits(b);

    // It has no parent to delete it, so the test does so itself.
    auto* summary = new BatchSummaryDialog(6, 8, {"x.png", "y.png"}, "/tmp/out", names, {}, testing::test_services(),
                                           nullptr, nullptr, 0);
    summary->show();
    QApplication::processEvents();
    // The helper dereferences the box, so the test must stop here if there is none.
    ASSERT_NE(summary->names_box(), nullptr);
    expect_whole_lines(summary->names_box(), 6);
    for (const QPushButton* b : summary->findChildren<QPushButton*>()) expect_button_fits(b);
    delete summary;

    auto* exported = new ExportSummaryDialog(8, "/tmp/out", qs_list(names), {}, testing::test_services(), nullptr);
    exported->show();
    QApplication::processEvents();
    const auto* list = exported->findChild<QPlainTextEdit*>("names");
    ASSERT_NE(list, nullptr);
    expect_whole_lines(list, 6);
    delete exported;
}

// Qt's own choosers and key names follow the interface language.
TEST(QtLanguage, ChoosersAndKeyNamesSpeakTheInterfaceLanguage) {
    const std::pair<const char*, const char*> cases[] = {{"de", "Abbrechen"}, {"fr", "Annuler"}, {"es", "Cancelar"},
                                                         {"it", "Annulla"}, {"en", "Cancel"}};
    for (const auto& [lang, cancel] : cases) {
        ASSERT_TRUE(apply_qt_language(*qApp, lang)) << lang;
        // The dialog is built after the language was applied, so its buttons are created with the
        // new texts.
        QColorDialog dialog;
        QStringList texts;
        for (const QPushButton* b : dialog.findChildren<QPushButton*>()) texts << b->text();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(cancel))) << lang << ": " << texts.join(", ").toStdString();
    }
    ASSERT_TRUE(apply_qt_language(*qApp, "de"));
    EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText), "Strg+O");
    // An unknown language is refused and German does not stay behind: the same shortcut reads
    // Ctrl+O again, which also leaves English for later tests.
    EXPECT_FALSE(apply_qt_language(*qApp, "xx"));
    EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText), "Ctrl+O");
}

// Three tests in five languages make fifteen runs.
INSTANTIATE_TEST_SUITE_P(FiveLanguages, TextFit, ::testing::Values("fr", "en", "es", "it", "de"));

}  // namespace
}  // namespace elvarin
