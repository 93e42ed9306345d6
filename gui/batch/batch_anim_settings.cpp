/*
 * Builds the animation section of the batch settings and keeps its labels in step with the
 * parameters in p_. The controls are handed the addresses of fields in p_, and their callbacks
 * refresh the value text and report through hooks_, which must therefore be filled in before build
 * runs. The two effect parameters share their rows between effects: labels, ranges and formats
 * come from the catalogue row of p_.effect, and on_effect_changed refits them when another effect
 * is chosen. The other methods use widgets that build creates, so build comes first.
 */
#include "gui/batch/batch_anim_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "animated/effect_catalogue.h"
#include "app/palette.h"
#include "gui/batch/batch_look.h"
#include "gui/widgets/setting_rows.h"
#include "gui/widgets/widget_style.h"
#include "i18n/messages.h"

namespace elvarin {

std::string batch_speed_text(double delay) {
    const long long ms = static_cast<long long>(delay);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lldms·%.1ffps", ms, 1000.0 / static_cast<double>(std::max(1LL, ms)));
    return buf;
}

void BatchAnimSettings::build(QWidget* section) {
    QVBoxLayout* lay = begin_batch_section(section, "batch_anim_colors_title");
    auto changed = [this](double) { hooks_.changed(); };

    // Switching the effect on or off raises renamed before changed, the same order as
    // on_effect_changed. The two boxes below pass no callback, so they raise neither hook from
    // here.
    effect_on_ = check_box(section, qs(t("batch_apply_effect")), &p_.effect_on, false, [this](bool) {
        hooks_.renamed();
        hooks_.changed();
    });
    directions_ = check_box(section, qs(t("batch_8dir")), &p_.rotate, false);
    variants_ = check_box(section, qs(t("batch_variants_3")), &p_.variants, false);
    lay->addWidget(effect_on_);
    lay->addWidget(directions_);
    lay->addWidget(variants_);
    lay->addWidget(hooks_.keep_white_box(section));

    const EffectStyleRow combos = add_effect_style_row(
        lay, BATCH_ROW, {0, 160, 0, 120}, p_.effect, p_.preset, [this](const QString& d) { on_effect_changed(d); },
        [this](const QString& d) {
            // The combo hands over the displayed name, which is turned back into the style's own
            // value before it is stored.
            p_.preset = style_from_display_name(std_string(d));
            hooks_.changed();
        });
    effect_combo_ = combos.effect;
    style_combo_ = combos.style;

    // The callback looks up speed_value_ through this when it runs, so it can be written before
    // the member is assigned. The member is set only after the row is returned, which is why the
    // first text is put in by hand below; the later rows follow the same pattern.
    SliderRow r = add_slider_row(lay, BATCH_ROW, qs(t("lbl_speed")), &p_.delay, ANIM_DELAY.min, ANIM_DELAY.max,
                                 [this](double v) {
                                     speed_value_->setText(qs(batch_speed_text(v)));
                                     hooks_.changed();
                                 });
    speed_ = r.slider;
    speed_value_ = r.value;
    speed_->set_unit(DELAY_STEP_MS);
    speed_value_->setText(qs(batch_speed_text(p_.delay)));
    // Both ends and the default are measured because the text does not simply grow with the delay:
    // 5 gives 200.0 fps and 100 gives 10.0 fps, so one number gains digits as the other loses
    // them.
    reserve_value_room(speed_value_, {qs(batch_speed_text(ANIM_DELAY.min)), qs(batch_speed_text(ANIM_DELAY.max)),
                                      qs(batch_speed_text(ANIM_DELAY.def))});
    add_slider_row(lay, BATCH_ROW, qs(t("lbl_margin_effect")), &p_.margin, ANIM_MARGIN.min, ANIM_MARGIN.max, changed,
                   ValueLabel::none);
    r = add_slider_row(lay, BATCH_ROW, qs(t("lbl_thickness_global")), &p_.thickness, ANIM_THICKNESS.min,
                       ANIM_THICKNESS.max, [this](double v) {
                           thickness_value_->setText(qs(thickness_value_label(v)));
                           hooks_.changed();
                       });
    thickness_ = r.slider;
    thickness_value_ = r.value;
    thickness_value_->setText(qs(thickness_value_label(p_.thickness)));
    r = add_slider_row(lay, BATCH_ROW, qs(t("lbl_opacity_global")), &p_.opacity, ANIM_OPACITY.min, ANIM_OPACITY.max,
                       [this](double v) {
                           opacity_value_->setText(qs(opacity_value_label(v)));
                           hooks_.changed();
                       });
    opacity_ = r.slider;
    opacity_value_ = r.value;
    opacity_value_->setText(qs(opacity_value_label(p_.opacity)));

    // This reference describes the effect selected at build time. The slider callbacks below call
    // effect_row again instead of capturing it, since the user may have changed the effect by
    // then.
    const EffectRow& effect = effect_row(p_.effect);
    r = add_slider_row(lay, BATCH_ROW, qs(param_label(effect.ep1.label)), &p_.ep1, effect.ep1.min, effect.ep1.max,
                       [this](double v) {
                           ep1_value_->setText(qs(format_param_value(v, effect_row(p_.effect).ep1.format)));
                           hooks_.changed();
                       });
    ep1_ = r.slider;
    ep1_label_ = r.label;
    ep1_value_ = r.value;
    // An effect without a second parameter gets a 0 to 1 placeholder, so the row and its widgets
    // exist for a later switch to an effect that has one; the row is hidden further down. The
    // conditional yields a temporary, which the const reference keeps alive until build ends.
    const ParamSpec& ep2 = effect.has_ep2() ? effect.ep2 : ParamSpec{"", 0, 1, 0, ValueFormat::none};
    r = add_slider_row(lay, BATCH_ROW, qs(param_label(ep2.label)), &p_.ep2, ep2.min, ep2.max, [this](double v) {
        ep2_value_->setText(qs(format_param_value(v, effect_row(p_.effect).ep2.format)));
        hooks_.changed();
    });
    ep2_row_ = r.row;
    ep2_ = r.slider;
    ep2_label_ = r.label;
    ep2_value_ = r.value;
    ep1_->set_unit(value_step(effect.ep1.format));
    ep2_->set_unit(value_step(ep2.format));
    ep1_value_->setText(qs(format_param_value(p_.ep1, effect.ep1.format)));
    ep2_value_->setText(qs(format_param_value(p_.ep2, effect.ep2.format)));
    ep2_row_->setVisible(effect.has_ep2());

    // The sync action comes back through toggle_sync, so changed is raised after the card has
    // switched; the pick hook is passed on as it is.
    colours_.build(lay, BATCH_ROW, ColourCard::Frame::rows, {&p_.tint_icon, &p_.icon_hex, &p_.fx_hex, &p_.sync},
                   {"batch_colorize_icon_full", "lbl_effect", 0, "batch_effect_eq_icon",
                    {"colorpicker_icon_title", "colorpicker_effect_title"}},
                   {[this](bool) { hooks_.changed(); }, hooks_.pick, [this] { toggle_sync(); }, {}});
    lay->addStretch(1);
}

void BatchAnimSettings::on_effect_changed(const QString& display) {
    // Stored first, because the slider callbacks take their number format from p_.effect; a value
    // change while the rows are refitted is then formatted for the new effect. The hooks run last,
    // when the rows already match.
    p_.effect = effect_from_display_name(std_string(display));
    const EffectRow& row = effect_row(p_.effect);
    show_param_row(ep1_label_, ep1_, ep1_value_, row.ep1);
    if (row.has_ep2()) {
        show_param_row(ep2_label_, ep2_, ep2_value_, row.ep2);
        ep2_row_->show();
    } else {
        ep2_row_->hide();  // its value stays as it was
    }
    hooks_.renamed();
    hooks_.changed();
}

void BatchAnimSettings::pick_colour(ColourTarget target, QWidget* parent, Choosers& choosers) {
    // Only a pick that returns true is reported as a change.
    if (colours_.pick(target, parent, choosers)) hooks_.changed();
}

void BatchAnimSettings::toggle_sync() {
    colours_.toggle_sync();
    hooks_.changed();
}

}  // namespace elvarin
