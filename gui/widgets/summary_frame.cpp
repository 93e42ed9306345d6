/*
 * Builds summary dialogs in steps. build_summary_top prepares the window and hands back its
 * vertical layout, the caller can add content such as a text area to it, add_summary_buttons
 * appends the button row, and finish_summary fixes the size. That order matters: the layout stacks
 * parts as they are added, and the last step measures what the dialog holds at that moment. The
 * dialog owns its parts, so the returned pointers are good only as long as it lives.
 */
#include "gui/widgets/summary_frame.h"

#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/palette.h"
#include "gui/widgets/screen_fit.h"
#include "gui/widgets/widget_style.h"
#include "i18n/messages.h"

namespace elvarin {

QPushButton* summary_button(QWidget* parent, const QString& text, const QString& fg, const QString& bg, bool bold) {
    return make_flat_button(parent, text, fg, bg, bold, 32, 12);
}

SummaryParts build_summary_top(QDialog* dlg, const SummaryTop& top) {
    // The dialog deletes itself when closed, so it must be created with new and not be used after
    // that.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowTitle(top.title);
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->setObjectName(top.object_name);
    // The object name goes into the selector, which keeps the background rule on this dialog and
    // off its children. It has to be a name that a style sheet accepts after "#".
    dlg->setStyleSheet(QString("QDialog#%1 { background: %2; }").arg(top.object_name, BG));

    SummaryParts parts;
    auto* lay = new QVBoxLayout(dlg);
    lay->setContentsMargins(20, 20, 20, 16);
    lay->setSpacing(8);
    parts.layout = lay;

    parts.heading = new QLabel(top.heading, dlg);
    parts.heading->setFont(ui_font(15, true));
    parts.heading->setStyleSheet(QString("color: %1;").arg(top.heading_colour));
    parts.heading->setAlignment(Qt::AlignCenter);
    lay->addWidget(parts.heading);

    parts.count = new QLabel(top.count, dlg);
    parts.count->setObjectName("count");
    parts.count->setFont(ui_font(11));
    parts.count->setStyleSheet(QString("color: %1;").arg(TEXT));
    parts.count->setAlignment(Qt::AlignCenter);
    lay->addWidget(parts.count);

    auto* location = new QFrame(dlg);
    location->setObjectName("location");
    // QLabel is itself a QFrame, so the #location part is what keeps this border off the labels
    // inside the box.
    location->setStyleSheet(QString("QFrame#location { background: %1; border: 1px solid %2; border-radius: %3px; }")
                                .arg(PANEL, BORDER)
                                .arg(top.location_radius));
    auto* loc_lay = new QVBoxLayout(location);
    loc_lay->setContentsMargins(12, 8, 12, 8);
    auto* loc_title = new QLabel(qs(t("export_summary_location")), location);
    loc_title->setFont(ui_font(9, true));
    loc_title->setStyleSheet(QString("color: %1; border: none; background: transparent;").arg(CYAN));
    loc_lay->addWidget(loc_title);
    parts.location = new QLabel(top.location, location);
    parts.location->setObjectName("folder");
    parts.location->setFont(ui_font(9));
    // A long path wraps instead of widening the dialog, as the label never gets wider than 370 px.
    parts.location->setWordWrap(true);
    parts.location->setMaximumWidth(370);
    parts.location->setAlignment(Qt::AlignLeft);
    parts.location->setTextInteractionFlags(Qt::TextSelectableByMouse);
    parts.location->setStyleSheet(QString("color: %1; border: none; background: transparent;").arg(SUBTEXT));
    loc_lay->addWidget(parts.location);
    lay->addWidget(location);
    return parts;
}

// setFamilies replaces the family given to the constructor: the names are tried in order, and the
// style hint steers the choice when none is installed.
QFont summary_mono_font() {
    QFont mono("Consolas", 8);
    mono.setFamilies({"Consolas", "DejaVu Sans Mono", "Noto Sans Mono"});
    mono.setStyleHint(QFont::Monospace);
    return mono;
}

// Without wrapping, each text block takes one line on screen; show_whole_lines relies on this when
// it takes the first block's height for every line.
QPlainTextEdit* summary_text_area(QWidget* parent, const QStringList& lines) {
    auto* area = new QPlainTextEdit(parent);
    area->setReadOnly(true);
    area->setLineWrapMode(QPlainTextEdit::NoWrap);
    area->setFont(summary_mono_font());
    area->setPlainText(lines.join('\n'));
    return area;
}

// `lines` is the number of lines to show, not the number in the text, and `width` is the width the
// caller expects the area to have; it is not set here. Text and font must be in place before the
// call.
void show_whole_lines(QPlainTextEdit* area, int lines, int width) {
    // Style sheets change the frame, so the look must be final before measuring.
    area->ensurePolished();
    // Rounded up, so that a height of 12.4 px counts as 13 and the last line is not cut.
    const int line = static_cast<int>(std::ceil(area->document()->documentLayout()->blockBoundingRect(area->document()->firstBlock()).height()));
    const int margins = 2 * area->frameWidth() + 2 * static_cast<int>(area->document()->documentMargin());
    int widest = 0;
    const QFontMetrics fm(area->font());
    for (QTextBlock b = area->document()->firstBlock(); b.isValid(); b = b.next())
        widest = std::max(widest, fm.horizontalAdvance(b.text()));
    // Room for the horizontal bar is added only if the longest line needs one, since the bar would
    // otherwise cover the last line.
    const int bar = widest + margins > width ? area->horizontalScrollBar()->sizeHint().height() : 0;
    // With lines of 13 px, 10 lines, 10 px of margins and no bar, the height is 13 * 10 + 10 = 140
    // px.
    area->setFixedHeight(std::max(1, line) * lines + margins + bar);
}

// A button that was not asked for stays null in the result. Only Close is connected here; the
// caller connects the other two, and can add to the row through `row`.
SummaryButtons add_summary_buttons(QDialog* dlg, QVBoxLayout* layout, bool open_folder, bool integrate) {
    SummaryButtons out;
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    if (open_folder) {
        out.open_folder = summary_button(dlg, qs(t("export_summary_open_folder")), BG, CYAN, true);
        row->addWidget(out.open_folder);
    }
    if (integrate) {
        out.integrate = summary_button(dlg, qs(t("batch_summary_integrate")), "white", ORANGE, true);
        row->addWidget(out.integrate);
    }
    out.close = summary_button(dlg, qs(t("export_summary_close")), LABEL, PANEL2, false);
    // Escape rejects the dialog too, so Close and Escape end the same way.
    QObject::connect(out.close, &QPushButton::clicked, dlg, &QDialog::reject);
    row->addWidget(out.close);
    layout->addLayout(row);
    out.row = row;
    return out;
}

void finish_summary(QDialog* dlg) {
    dlg->setMinimumWidth(420);
    dlg->adjustSize();
    // Narrower content is brought up to 420 px, and the 0 leaves the height as measured. Equal
    // minimum and maximum sizes also tell fit_to_screen that the window is fixed, so it fixes the
    // size again after fitting it.
    dlg->setFixedSize(dlg->size().expandedTo(QSize(420, 0)));
    fit_to_screen(dlg, dlg->size());
}

}  // namespace elvarin
