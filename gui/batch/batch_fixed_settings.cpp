/*
 * Builds the fixed mode's controls on top of the window's own settings and reports edits through
 * the hooks. The sliders and boxes are given pointers to the fields of p_, so the callbacks here
 * only refresh the value texts and tell the window what kind of change happened. A new frame type
 * passes its catalogue specs to the first two sliders and puts the third back to its default.
 */
#include "gui/batch/batch_fixed_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <vector>

#include "fixed/frame_catalogue.h"
#include "gui/batch/batch_look.h"
#include "gui/widgets/setting_rows.h"
#include "gui/widgets/widget_style.h"
#include "i18n/messages.h"

namespace elvarin {

// The widgets keep pointers into p_ and sync_, so both must outlive the section. The hooks called
// here must be set, since calling an empty std::function throws.
void BatchFixedSettings::build(QWidget* section) {
    QVBoxLayout* lay = begin_batch_section(section, "batch_frame_colors_title");

    QWidget* type_row = add_look_row(lay, BATCH_ROW);
    frame_combo_ = add_labelled_combo(type_row, BATCH_ROW, qs(t("lbl_frame_type")), BATCH_ROW.label_width, 240, frame_type_names(),
                                      qs(frame_type_display_name(p_.frame_type)),
                                      [this](const QString& d) { on_frame_type_changed(d); });
    // The cast holds only while add_look_row gives its row a horizontal layout.
    static_cast<QHBoxLayout*>(type_row->layout())->addStretch(1);

    const FrameRow* row = frame_row(p_.frame_type);
    // A frame type without a catalogue row still gets usable sliders: no label, a range of 0 to
    // 100 and values in px.
    const ParamSpec fp1 = row ? row->fp1 : ParamSpec{"", 0, 100, 3, ValueFormat::px};
    const ParamSpec fp2 = row ? row->fp2 : ParamSpec{"", 0, 100, 2, ValueFormat::px};
    SliderRow r = add_slider_row(lay, BATCH_ROW, qs(param_label(fp1.label)), &p_.fp1, fp1.min, fp1.max, [this](double v) {
        // The row is looked up on each move because the type may have changed since the slider was
        // built; a captured format would then be out of date.
        const FrameRow* now = frame_row(p_.frame_type);
        fp1_value_->setText(qs(format_param_value(v, now ? now->fp1.format : ValueFormat::px)));
        hooks_.frame_param_changed();
    });
    // The callback above writes through fp1_value_, which is null until these assignments, so it
    // must not fire while the row is being built.
    fp1_ = r.slider;
    fp1_label_ = r.label;
    fp1_value_ = r.value;
    r = add_slider_row(lay, BATCH_ROW, qs(param_label(fp2.label)), &p_.fp2, fp2.min, fp2.max, [this](double v) {
        const FrameRow* now = frame_row(p_.frame_type);
        // A frame type without a second parameter shows no value at all.
        fp2_value_->setText(now && now->fp2.present() ? qs(format_param_value(v, now->fp2.format)) : QString());
        hooks_.frame_param_changed();
    });
    fp2_ = r.slider;
    fp2_label_ = r.label;
    fp2_value_ = r.value;
    r = add_slider_row(lay, BATCH_ROW, qs(t("lbl_margin_icon")), &p_.fp3, FRAME_FP3.min, FRAME_FP3.max,
                       [this](double v) {
                           fp3_value_->setText(qs(fp3_value_label(v)));
                           hooks_.frame_param_changed();
                       });
    fp3_ = r.slider;
    fp3_value_ = r.value;
    fp1_->set_unit(value_step(fp1.format));
    fp2_->set_unit(value_step(fp2.format));
    fp3_value_->setText(qs(fp3_value_label(p_.fp3)));
    fp1_value_->setText(qs(format_param_value(p_.fp1, fp1.format)));
    fp2_value_->setText(fp2.present() ? qs(format_param_value(p_.fp2, fp2.format)) : QString());

    // The tint box takes the short-delay refresh, while picking a colour or toggling the sync ends
    // in colour_changed.
    colours_.build(lay, BATCH_ROW, ColourCard::Frame::rows, {&p_.tint, &p_.icon_hex, &p_.color_hex, &sync_},
                   {"batch_colorize_icon_short", "card_frame", 0, nullptr, {nullptr, nullptr}},
                   {[this](bool) { hooks_.frame_param_changed(); }, hooks_.pick, [this] { toggle_sync(); }, {}});

    // The frame counts in the automatic suffix as well as in the picture, so both hooks are
    // called.
    frame_on_ = check_box(section, qs(t("batch_apply_frame")), &p_.frame_on, false, [this](bool) {
        hooks_.renamed();
        hooks_.frame_switched();
    });
    // These two boxes have no callback: switching them calls no hook.
    variants_ = check_box(section, qs(t("batch_variants_ng_b")), &p_.variants, false);
    directions_ = check_box(section, qs(t("batch_8dir")), &p_.rotate, false);
    lay->addWidget(frame_on_);
    lay->addWidget(variants_);
    lay->addWidget(directions_);
    lay->addWidget(hooks_.keep_white_box(section));
    lay->addStretch(1);
}

void BatchFixedSettings::on_frame_type_changed(const QString& display) {
    p_.frame_type = frame_type_from_display_name(std_string(display));
    // An unknown type leaves the first two rows as they were.
    if (const FrameRow* row = frame_row(p_.frame_type)) {
        show_param_row(fp1_label_, fp1_, fp1_value_, row->fp1);
        show_param_row(fp2_label_, fp2_, fp2_value_, row->fp2);
        if (!row->fp2.present()) fp2_value_->clear();
    }
    fp3_->set_value(FRAME_FP3.def);
    // Reads p_.fp3 back, so the text shows the stored value rather than the default asked for.
    fp3_value_->setText(qs(fp3_value_label(p_.fp3)));
    // With the frame off, changing its type does not touch the suffix.
    if (p_.frame_on) hooks_.renamed();
    hooks_.frame_param_changed();
}

void BatchFixedSettings::pick_colour(ColourTarget target, QWidget* parent, Choosers& choosers) {
    // When the pick reports false, no refresh is asked for.
    if (colours_.pick(target, parent, choosers)) hooks_.colour_changed();
}

void BatchFixedSettings::toggle_sync() {
    colours_.toggle_sync();
    hooks_.colour_changed();
}

}  // namespace elvarin
