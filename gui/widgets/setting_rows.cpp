/*
 * Turns a RowLook into finished widgets: a row with a horizontal layout is made first, then
 * labels, sliders and drop-downs are appended to it from left to right. A slider row is complete
 * on return, closed by a stretch that keeps its parts to the left. A row for drop-downs stays
 * open, so that further groups can follow, and whoever fills it adds the closing stretch. No
 * widget is remembered here between calls; the caller gets plain pointers to parts that their row
 * owns.
 */
#include "gui/widgets/setting_rows.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "animated/effect_catalogue.h"
#include "app/palette.h"
#include "fixed/frame_catalogue.h"
#include "gui/widgets/dark_style.h"
#include "gui/widgets/widget_style.h"
#include "i18n/messages.h"

namespace elvarin {

namespace {

// The cast is unchecked: a row passed to the builders below must already carry a QHBoxLayout.
QHBoxLayout* hbox(QWidget* row) { return static_cast<QHBoxLayout*>(row->layout()); }

// The batch's slider look: trough PANEL2 on BG, a 14 px flat handle.
void flat_slider(QSlider* s) {
    // The groove is 6 px high and the handle's margin of -4 px lets it stand out on both sides: 6
    // + 2 * 4 = 14 px, square with its width. Both pages take the trough's colour, so no filled
    // part shows beside the handle.
    s->setStyleSheet(QString("QSlider { background: %1; }"
                             "QSlider::groove:horizontal { height: 6px; background: %2; border: none; }"
                             "QSlider::sub-page:horizontal { background: %2; }"
                             "QSlider::add-page:horizontal { background: %2; }"
                             "QSlider::handle:horizontal { background: %3; width: 14px; margin: -4px 0; border: none; }")
                         .arg(BG, PANEL2, CYAN) +
                     focus_rule("QSlider"));
}

// Changes the cursor only; the colours stay those of the program's own style.
void pointing_combo(QComboBox* c) { c->setCursor(Qt::PointingHandCursor); }

// The batch's drop-down: framed PANEL2 boxes; the arrow's button is drawn in
// the box's own colour, so no lighter bar shows along its right border.
void framed_combo(QComboBox* c) {
    // The arrow is a box of no size drawn by its borders: 4 px at each side in the box's colour
    // and 5 px on top in the text colour leave a triangle 8 px wide that points down.
    c->setStyleSheet(QString("QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 4px; padding: 2px 8px; }"
                             "QComboBox::drop-down { background: %1; border: none; width: 18px; }"
                             "QComboBox::down-arrow { width: 0; height: 0; border-left: 4px solid %1;"
                             " border-right: 4px solid %1; border-top: 5px solid %2; }"
                             "QComboBox QAbstractItemView { background: %1; color: %2; selection-background-color: %4; }")
                         .arg(PANEL2, TEXT, BORDER, CYAN) +
                     focus_rule("QComboBox"));
}

}  // namespace

// The values follow RowLook's field order, so a field added in the middle shifts them all. The
// slider minimum of 0 leaves out the shrinking branch of add_slider_row.
const RowLook CARD_ROW{12, 3, 3, 4, 10, true, 150, 165, 0, 70, 10, LABEL, nullptr, pointing_combo};
// Here the slider starts from 220 px and may give way down to 100.
const RowLook BATCH_ROW{0, 2, 2, 8, 12, false, 150, 220, 100, 90, 9, CYAN, flat_slider, framed_combo};

// The margins are set again after add_row because setContentsMargins replaces all four sides at
// once, and the look's side margin has to go in with the other two.
QWidget* add_look_row(QVBoxLayout* column, const RowLook& look) {
    QWidget* row = add_row(column, look.above, look.below);
    row->layout()->setContentsMargins(look.side_margin, look.above, look.side_margin, look.below);
    hbox(row)->setSpacing(look.spacing);
    return row;
}

// The value label starts empty and gets no text here; the caller fills it. With ValueLabel::none,
// `value` in the result stays null, so it must be tested before use.
SliderRow add_slider_row(QVBoxLayout* column, const RowLook& look, const QString& label, double* bound, double lo,
                         double hi, std::function<void(double)> on_change, ValueLabel value, int value_width) {
    SliderRow r;
    r.row = add_look_row(column, look);
    r.label = make_label(r.row, label, look.bold_label, false, look.label_width);
    r.slider = add_slider(r.row, bound, lo, hi, std::move(on_change), look.slider_width);
    if (look.style_slider) look.style_slider(r.slider);
    // Both limits are set, so the slider's width becomes a range instead of one number: 100 to 220
    // px with BATCH_ROW. The vertical policy stays fixed, so only the width gives way.
    if (look.slider_min_width > 0) {
        r.slider->setMinimumWidth(look.slider_min_width);
        r.slider->setMaximumWidth(look.slider_width);
        r.slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    hbox(r.row)->addWidget(r.label);
    hbox(r.row)->addWidget(r.slider);
    // A `value_width` of 0 falls back on the look's, 70 px for CARD_ROW.
    if (value == ValueLabel::shown) {
        r.value = make_label(r.row, QString(), false, false, value_width > 0 ? value_width : look.value_width);
        r.value->setFont(ui_font(look.value_point_size));
        r.value->setStyleSheet(QString("color: %1; background: transparent;").arg(look.value_colour));
        hbox(r.row)->addWidget(r.value);
    }
    hbox(r.row)->addStretch(1);
    return r;
}

// Measures with the label's present font, so it must be called after the font is set. The width
// only grows: with a minimum of 70 px and no margins, a text of 80 px gives 82, while one of 60 px
// leaves 70. An empty list changes nothing.
void reserve_value_room(QLabel* value, const std::vector<QString>& texts) {
    const QFontMetrics fm(value->font());
    int widest = value->minimumWidth();
    for (const QString& text : texts) widest = std::max(widest, fm.horizontalAdvance(text) + value->contentsMargins().left() +
                                                                     value->contentsMargins().right() + 2);
    value->setMinimumWidth(widest);
}

// The gap goes in only when the row already holds something, so the first group starts at the
// row's margin. A `current` that matches no item leaves the first one selected.
QComboBox* add_labelled_combo(QWidget* row, const RowLook& look, const QString& label, int label_width, int width,
                              const std::vector<QString>& items, const QString& current,
                              std::function<void(const QString&)> activated) {
    QHBoxLayout* h = hbox(row);
    if (h->count() > 0) h->addSpacing(look.group_gap);
    h->addWidget(make_label(row, label, look.bold_label, false, label_width));
    auto* c = new QComboBox(row);
    show_current_item(c);
    c->setFixedWidth(width);
    c->setFont(ui_font(10));
    if (look.style_combo) look.style_combo(c);
    for (const QString& item : items) c->addItem(item);
    c->setCurrentText(current);
    fit_combo_to_items(c);
    // textActivated fires for a user's pick and not for setCurrentText, so selecting an item from
    // code never calls the handler.
    QObject::connect(c, &QComboBox::textActivated, c, std::move(activated));
    h->addWidget(c);
    return c;
}

// The lists and the current choices go through the same display-name functions, which is what lets
// setCurrentText find the entry. The handlers receive that shown text, not the catalogue's own
// name, and have to map it back.
EffectStyleRow add_effect_style_row(QVBoxLayout* column, const RowLook& look, const EffectStyleWidths& widths,
                                    const std::string& effect, const std::string& preset,
                                    std::function<void(const QString&)> effect_chosen,
                                    std::function<void(const QString&)> style_chosen) {
    QWidget* row = add_look_row(column, look);
    std::vector<QString> effects, styles;
    for (const auto& e : EFFECTS) effects.push_back(qs(effect_display_name(e.name)));
    for (const auto& s : PRESETS) styles.push_back(qs(style_display_name(s.name)));
    EffectStyleRow out;
    out.effect = add_labelled_combo(row, look, qs(t("lbl_effect")), widths.effect_label, widths.effect, effects,
                                    qs(effect_display_name(effect)), std::move(effect_chosen));
    out.style = add_labelled_combo(row, look, qs(t("lbl_style")), widths.style_label, widths.style, styles,
                                   qs(style_display_name(preset)), std::move(style_chosen));
    hbox(row)->addStretch(1);
    return out;
}

// Position i belongs to FRAME_DESIGNS entry i.
std::vector<QString> frame_type_names() {
    std::vector<QString> names;
    for (const auto& f : FRAME_DESIGNS) names.push_back(qs(frame_type_display_name(f.name)));
    return names;
}

}  // namespace elvarin
