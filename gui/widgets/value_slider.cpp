/*
 * Maps a real range onto whole slider positions from 0 to STEPS and back. A drag arrives in
 * on_position, which turns the position into a value, writes it to the bound item and then runs
 * the change action. Keys and track clicks pass through on_action first, which leaves the exact
 * target in exact_ for on_position to pick up. Values set by code move the knob with signals
 * blocked, so they are not rounded to a position.
 */
#include "gui/widgets/value_slider.h"

#include <QLabel>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

namespace elvarin {

ValueSlider::ValueSlider(QWidget* parent, double* bound, double lo, double hi, std::function<void(double)> on_change)
    : QSlider(Qt::Horizontal, parent), bound_(bound), lo_(lo), hi_(hi), on_change_(std::move(on_change)) {
    setRange(0, STEPS);
    setFocusPolicy(Qt::StrongFocus);
    {
        QSignalBlocker block(this);
        setValue(position_of(value_real()));
    }
    // Connected only once the knob is placed, so building a slider neither rounds the bound item
    // nor runs the change action.
    connect(this, &QSlider::valueChanged, this, [this](int pos) { on_position(pos); });
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { on_action(action); });
    apply_unit();
}

void ValueSlider::set_unit(double unit) {
    if (unit > 0 && std::isfinite(unit)) unit_ = unit;
    apply_unit();
}

void ValueSlider::apply_unit() {
    // The positions only pace the keys for the toolkit; on_action puts the knob
    // on the exact unit.
    const int single = (hi_ > lo_) ? std::max(1, static_cast<int>(std::lround(unit_ / (hi_ - lo_) * STEPS))) : 1;
    // For a range of 0 to 50 and a unit of 1, a step is 1 / 50 * 1000 = 20 positions and a page
    // 200.
    setSingleStep(single);
    setPageStep(single * PAGE_UNITS);
}

void ValueSlider::on_action(int action) {
    int units = 0;
    switch (action) {
        case SliderSingleStepAdd: units = 1; break;
        case SliderSingleStepSub: units = -1; break;
        case SliderPageStepAdd: units = PAGE_UNITS; break;
        case SliderPageStepSub: units = -PAGE_UNITS; break;
        default: return;
    }
    if (!(hi_ > lo_)) return;
    // From the nearest whole unit, so an odd value set by code lands on the grid.
    const double v = std::clamp(std::round(value_real() / unit_ + units) * unit_, lo_, hi_);
    // Qt emits actionTriggered before it applies the new position, so the one set here replaces
    // Qt's own step.
    exact_ = v;
    setSliderPosition(position_of(v));
}

int ValueSlider::position_of(double v) const {
    if (!(hi_ > lo_) || !std::isfinite(v)) return 0;
    const double f = std::clamp((v - lo_) / (hi_ - lo_), 0.0, 1.0);
    return static_cast<int>(std::lround(f * STEPS));
}

void ValueSlider::on_position(int pos) {
    double v = (hi_ > lo_) ? lo_ + (hi_ - lo_) * pos / STEPS : lo_;
    // In a range of 0 to 3 the value 1 sits at position 333, which reads back as 0.999; the kept
    // value restores the 1.
    if (exact_ && position_of(*exact_) == pos) v = *exact_;
    exact_.reset();
    if (bound_) *bound_ = v;
    if (on_change_) on_change_(v);
}

void ValueSlider::set_range(double lo, double hi) {
    lo_ = lo;
    hi_ = hi;
    apply_unit();
    QSignalBlocker block(this);
    setValue(position_of(value_real()));
}

void ValueSlider::set_value(double v) {
    if (bound_) *bound_ = v;
    QSignalBlocker block(this);
    setValue(position_of(v));
}

void ValueSlider::move_to(double v) {
    if (hi_ > lo_) v = std::clamp(v, lo_, hi_);
    {
        // Without the block on_position would run as well, storing the rounded value and calling
        // the change action twice.
        QSignalBlocker block(this);
        setValue(position_of(v));
    }
    if (bound_) *bound_ = v;
    if (on_change_) on_change_(v);
}

void show_param_row(QLabel* label, ValueSlider* slider, QLabel* value, const ParamSpec& param) {
    label->setText(QString::fromStdString(param_label(param.label)));
    // The range goes first because set_value places the knob by it.
    slider->set_range(param.min, param.max, value_step(param.format));
    slider->set_value(param.def);
    value->setText(QString::fromStdString(format_param_value(param.def, param.format)));
}

}  // namespace elvarin
