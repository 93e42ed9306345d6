/*
 * Builds the colour controls and keeps them in step with values that belong to the caller. build()
 * must run first: it stores the pointers in bound_ and creates the buttons that the other methods
 * paint. A choice goes from pick() to take_picked(), which has the shared colour functions change
 * the bound values and then calls repaint(). repaint() reads both colours and the sync flag back,
 * so the buttons show the result whichever values changed.
 */
#include "gui/widgets/colour_card.h"

#include <QCheckBox>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/palette.h"
#include "gui/widgets/setting_rows.h"
#include "gui/widgets/system_choosers.h"
#include "gui/widgets/widget_style.h"
#include "i18n/messages.h"

namespace elvarin {

namespace {

// The cast is unchecked, so a row passed here must have a QHBoxLayout.
QHBoxLayout* hbox(QWidget* row) { return static_cast<QHBoxLayout*>(row->layout()); }

}  // namespace

void ColourCard::build(QVBoxLayout* column, const RowLook& look, Frame frame, Bound bound, Texts texts,
                       Actions actions) {
    bound_ = bound;
    texts_ = texts;
    const bool card = frame == Frame::card;
    QVBoxLayout* cl = column;
    if (card) {
        QFrame* box = add_card(column);
        add_card_title(box, qs(t("card_colors")));
        cl = static_cast<QVBoxLayout*>(box->layout());
    }

    QWidget* row = add_look_row(cl, look);
    tint_ = check_box(row, qs(t(texts.tint_key)), bound_.tint, false, std::move(actions.tint_changed));
    hbox(row)->addWidget(tint_);
    hbox(row)->addStretch(1);

    // In a card the icon and quick-colour labels share this width, which lines up the buttons that
    // follow them.
    const int label_w = card ? 55 : 0;
    row = add_look_row(cl, look);
    hbox(row)->addWidget(make_label(row, qs(t("lbl_icon")), look.bold_label, false, label_w));
    icon_btn_ = colour_button(row, qs(*bound_.icon_hex));
    // `pick` is copied because the second colour button needs it as well; toggle_sync has one user
    // and is moved.
    QObject::connect(icon_btn_, &QPushButton::clicked, icon_btn_, [pick = actions.pick] { pick(ColourTarget::icon); });
    hbox(row)->addWidget(icon_btn_);
    sync_btn_ = sync_button(row);
    QObject::connect(sync_btn_, &QPushButton::clicked, sync_btn_, std::move(actions.toggle_sync));
    hbox(row)->addWidget(sync_btn_);
    if (card) hbox(row)->addSpacing(10);
    hbox(row)->addWidget(make_label(row, qs(t(texts.second_label_key)), look.bold_label, false, texts.second_label_width));
    second_btn_ = colour_button(row, qs(*bound_.second_hex));
    QObject::connect(second_btn_, &QPushButton::clicked, second_btn_,
                     [pick = actions.pick] { pick(ColourTarget::second); });
    hbox(row)->addWidget(second_btn_);
    hbox(row)->addStretch(1);

    if (texts.sync_note_key) {
        row = add_look_row(cl, look);
        row->layout()->setContentsMargins(look.side_margin, 0, look.side_margin, 0);
        sync_label_ = new QLabel(row);
        sync_label_->setFont(ui_font(card ? 8 : 9));
        QFont italic = sync_label_->font();
        italic.setItalic(!card);
        sync_label_->setFont(italic);
        sync_label_->setStyleSheet(QString("color: %1; background: transparent;").arg(card ? CYAN : SUBTEXT));
        // In a card the note's line stays, so the card keeps its height.
        QSizePolicy keep = sync_label_->sizePolicy();
        keep.setRetainSizeWhenHidden(card);
        sync_label_->setSizePolicy(keep);
        hbox(row)->addWidget(sync_label_);
        hbox(row)->addStretch(1);
    }

    // Without a quick action there is no row and swatches_ is left untouched.
    if (actions.quick) {
        row = add_look_row(cl, look);
        hbox(row)->addWidget(make_label(row, qs(t("lbl_quick")), look.bold_label, false, label_w));
        for (std::size_t i = 0; i < QUICK_COLOURS.size(); ++i) {
            // Each handler captures its own copy of the colour, so it does not depend on the loop
            // variable.
            const QString hex = QUICK_COLOURS[i];
            swatches_[i] = swatch_button(row, hex);
            QObject::connect(swatches_[i], &QPushButton::clicked, swatches_[i],
                             [quick = actions.quick, hex] { quick(hex); });
            hbox(row)->addWidget(swatches_[i]);
        }
        hbox(row)->addStretch(1);
    }
    repaint();
}

// Changes the flag, the button and the note, but neither colour. A switch that may also have to
// adjust the colours goes through toggle_sync().
void ColourCard::set_sync(bool on) {
    *bound_.sync = on;
    paint_sync_button(sync_btn_, on);
    if (sync_label_) {
        sync_label_->setText(on ? qs(t(texts_.sync_note_key)) : QString());
        sync_label_->setVisible(on);
    }
}

void ColourCard::toggle_sync() {
    toggle_colour_sync({bound_.icon_hex, bound_.second_hex, bound_.sync});
    repaint();
}

// Both colours are handed over with the flag, so the shared function can apply the sync rule;
// hence the full repaint instead of painting only the target's button.
void ColourCard::take_picked(ColourTarget target, const std::string& hex) {
    take_picked_colour({bound_.icon_hex, bound_.second_hex, bound_.sync}, target, hex);
    repaint();
}

// Returns false and leaves the values alone when the chooser is cancelled or gives an invalid
// colour. The HexRgb form drops any alpha: red 255, green 0, blue 128 is stored as "#ff0080".
bool ColourCard::pick(ColourTarget target, QWidget* parent, Choosers& choosers) {
    // The enum value is the index, so the title keys must be in the order of ColourTarget. A null
    // key gives an empty title.
    const char* title_key = texts_.chooser_title_keys[static_cast<std::size_t>(target)];
    const std::string& now = target == ColourTarget::icon ? *bound_.icon_hex : *bound_.second_hex;
    const auto chosen = choosers.colour(parent, title_key ? qs(t(title_key)) : QString(), QColor(qs(now)));
    if (!chosen || !chosen->isValid()) return false;
    take_picked(target, chosen->name(QColor::HexRgb).toStdString());
    return true;
}

// Passing the flag to set_sync() as it stands changes nothing, but redraws the sync button and the
// note.
void ColourCard::repaint() {
    paint_colour_button(icon_btn_, qs(*bound_.icon_hex));
    paint_colour_button(second_btn_, qs(*bound_.second_hex));
    set_sync(*bound_.sync);
}

}  // namespace elvarin
