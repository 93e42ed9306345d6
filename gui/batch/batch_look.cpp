/*
 * Small factories that give the batch window's widgets one look; what they create belongs to the
 * parent passed in, and Qt deletes it along with that parent.
 */
#include "gui/batch/batch_look.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/widgets/widget_style.h"
#include "i18n/messages.h"

namespace elvarin {

QLabel* plain_label(QWidget* parent, const QString& text, int pt, bool bold, const char* colour) {
    auto* l = new QLabel(text, parent);
    l->setFont(ui_font(pt, bold));
    // A later setStyleSheet on the label replaces this whole sheet, so a caller that changes the
    // colour must repeat the transparent background.
    l->setStyleSheet(QString("color: %1; background: transparent;").arg(colour));
    return l;
}

QFrame* border_line(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QString("background: %1; border: none;").arg(BORDER));
    return line;
}

// `out` is written without a check and must not be null. The caller fills the layout and places
// the row.
QWidget* hrow(QWidget* parent, QHBoxLayout** out) {
    auto* w = new QWidget(parent);
    w->setStyleSheet("background: transparent;");
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 2, 0, 2);
    h->setSpacing(8);
    *out = h;
    return w;
}

QPushButton* bar_button(QWidget* parent, const QString& text, const QString& fg, const QString& bg, bool bold) {
    return make_flat_button(parent, text, fg, bg, bold, 34, 16);
}

QVBoxLayout* begin_batch_section(QWidget* section, const char* title_key) {
    // The section must not have a layout yet, as Qt refuses to install a second one.
    auto* lay = new QVBoxLayout(section);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(6);
    lay->addWidget(border_line(section));
    lay->addWidget(plain_label(section, qs(t(title_key)), 10, true, CYAN));
    return lay;
}

}  // namespace elvarin
