#include "gui/widgets/colour_card.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/colour_sync.h"
#include "app/palette.h"
#include "gui/widgets/widget_style.h"
#include "i18n/messages.h"

namespace elvarin {

namespace {

QHBoxLayout* hbox(QWidget* row) { return static_cast<QHBoxLayout*>(row->layout()); }

}  // namespace

void ColourCard::build(QVBoxLayout* column, Bound bound, Texts texts, Actions actions) {
    bound_ = bound;
    sync_note_key_ = texts.sync_note_key;

    QFrame* card = add_card(column);
    add_card_title(card, qs(t("card_colors")));
    auto* cl = static_cast<QVBoxLayout*>(card->layout());

    tint_ = add_check_row(cl, qs(t("checkbox_colorize_icon")), bound_.tint, false, std::move(actions.tint_changed));

    QWidget* row = add_row(cl);
    hbox(row)->addWidget(make_label(row, qs(t("lbl_icon")), true, false, 55));
    icon_btn_ = colour_button(row, qs(*bound_.icon_hex));
    QObject::connect(icon_btn_, &QPushButton::clicked, icon_btn_, std::move(actions.pick_icon));
    hbox(row)->addWidget(icon_btn_);
    sync_btn_ = sync_button(row);
    QObject::connect(sync_btn_, &QPushButton::clicked, sync_btn_, std::move(actions.toggle_sync));
    hbox(row)->addWidget(sync_btn_);
    hbox(row)->addSpacing(10);
    hbox(row)->addWidget(make_label(row, qs(t(texts.second_label_key)), true, false, texts.second_label_width));
    second_btn_ = colour_button(row, qs(*bound_.second_hex));
    QObject::connect(second_btn_, &QPushButton::clicked, second_btn_, std::move(actions.pick_second));
    hbox(row)->addWidget(second_btn_);
    hbox(row)->addStretch(1);

    row = add_row(cl, 0, 0);
    sync_label_ = new QLabel(row);
    sync_label_->setFont(ui_font(8));
    sync_label_->setStyleSheet(QString("color: %1; background: transparent;").arg(CYAN));
    hbox(row)->addWidget(sync_label_);
    hbox(row)->addStretch(1);

    row = add_row(cl);
    hbox(row)->addWidget(make_label(row, qs(t("lbl_quick")), true, false, 55));
    for (std::size_t i = 0; i < QUICK_COLOURS.size(); ++i) {
        const QString hex = QUICK_COLOURS[i];
        swatches_[i] = swatch_button(row, hex);
        QObject::connect(swatches_[i], &QPushButton::clicked, swatches_[i], [quick = actions.quick, hex] { quick(hex); });
        hbox(row)->addWidget(swatches_[i]);
    }
    hbox(row)->addStretch(1);
}

void ColourCard::set_sync(bool on) {
    *bound_.sync = on;
    paint_sync_button(sync_btn_, on);
    sync_label_->setText(on ? qs(t(sync_note_key_)) : QString());
}

void ColourCard::toggle_sync() {
    toggle_colour_sync({bound_.icon_hex, bound_.second_hex, bound_.sync});
    set_sync(*bound_.sync);
    repaint();
}

void ColourCard::take_picked(bool icon, const std::string& hex) {
    take_picked_colour({bound_.icon_hex, bound_.second_hex, bound_.sync}, icon, hex);
    set_sync(*bound_.sync);
    repaint();
}

void ColourCard::repaint() {
    paint_colour_button(icon_btn_, qs(*bound_.icon_hex));
    paint_colour_button(second_btn_, qs(*bound_.second_hex));
}

}  // namespace elvarin
