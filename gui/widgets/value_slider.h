#pragma once
// The slider of every numeric setting: a real range, exact unit steps.
#include <QSlider>
#include <functional>
#include <optional>

#include "engine/param_declarations.h"

class QLabel;

namespace elvarin {

// A horizontal slider over a real range. It writes every position the user
// reaches into its bound state item and calls the change action; a value set
// by code is stored exactly (not rounded to a slider step).
class ValueSlider : public QSlider {
public:
    static constexpr int STEPS = 1000;

    ValueSlider(QWidget* parent, double* bound, double lo, double hi, std::function<void(double)> on_change);

    void set_range(double lo, double hi);
    void set_range(double lo, double hi, double unit) {
        unit_ = unit > 0 ? unit : unit_;
        set_range(lo, hi);
    }
    // The value's unit: the arrow keys move by one, Page Up/Down and clicks on
    // the track by PAGE_UNITS, always onto whole units.
    static constexpr int PAGE_UNITS = 10;
    void set_unit(double unit);
    double unit() const { return unit_; }
    // Sets the bound item and the knob without calling the change action.
    void set_value(double v);
    double value_real() const { return bound_ ? *bound_ : 0.0; }
    double lo() const { return lo_; }
    double hi() const { return hi_; }
    // What a user's drag that ends on `v` does: the knob moves, the bound item
    // takes v (within the range) and the change action runs.
    void move_to(double v);

private:
    void on_position(int pos);
    void on_action(int action);
    void apply_unit();
    int position_of(double v) const;

    double* bound_;
    double lo_, hi_;
    double unit_ = 1.0;
    std::optional<double> exact_;  // the value a key or track step is moving to
    std::function<void(double)> on_change_;
};

// Puts a parameter's declaration on its row: the label's text, the slider's
// range and step, its start value (written to the bound item, no change
// action) and the value label.
void show_param_row(QLabel* label, ValueSlider* slider, QLabel* value, const ParamSpec& param);

}  // namespace elvarin
