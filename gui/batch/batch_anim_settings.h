#pragma once
// The batch window's settings in animated mode: what the batch applies, the
// effect and its style, the speed, margin, thickness and opacity sliders, the
// effect's own parameters and the colours. The rows are the tabs' own
// builders; the values live in the window's copy of the settings, which this
// section only writes through.
#include <QString>
#include <functional>

#include "app/colour_sync.h"
#include "batch/batch_job.h"
#include "gui/widgets/colour_card.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace elvarin {

class Choosers;
class ValueSlider;

class BatchAnimSettings {
public:
    struct Hooks {
        // A setting that asks for the debounced preview refresh.
        std::function<void()> changed;
        // A setting the automatic suffix is made of.
        std::function<void()> renamed;
        // A colour button: the window asks its chooser.
        std::function<void(ColourTarget)> pick;
        // The window's keep-white box, shared by both modes.
        std::function<QCheckBox*(QWidget* section)> keep_white_box;
    };

    BatchAnimSettings(BatchAnimParams& params, Hooks hooks) : p_(params), hooks_(std::move(hooks)) {}

    void build(QWidget* section);

    void on_effect_changed(const QString& display);
    void pick_colour(ColourTarget target, QWidget* parent, Choosers& choosers);
    void toggle_sync();

    QCheckBox* effect_on_box() const { return effect_on_; }
    QComboBox* effect_combo() const { return effect_combo_; }
    QComboBox* style_combo() const { return style_combo_; }
    ValueSlider* speed_slider() const { return speed_; }
    QLabel* speed_value() const { return speed_value_; }
    ValueSlider* opacity_slider() const { return opacity_; }
    ValueSlider* thickness_slider() const { return thickness_; }
    ValueSlider* ep1_slider() const { return ep1_; }
    QLabel* ep1_label() const { return ep1_label_; }
    QWidget* ep2_row() const { return ep2_row_; }
    ValueSlider* ep2_slider() const { return ep2_; }
    QLabel* ep2_label() const { return ep2_label_; }
    QCheckBox* directions_box() const { return directions_; }
    QCheckBox* variants_box() const { return variants_; }
    const ColourCard& colours() const { return colours_; }

private:
    BatchAnimParams& p_;
    Hooks hooks_;
    QCheckBox* effect_on_ = nullptr;
    QCheckBox* directions_ = nullptr;
    QCheckBox* variants_ = nullptr;
    QComboBox* effect_combo_ = nullptr;
    QComboBox* style_combo_ = nullptr;
    ValueSlider* speed_ = nullptr;
    QLabel* speed_value_ = nullptr;
    ValueSlider* thickness_ = nullptr;
    QLabel* thickness_value_ = nullptr;
    ValueSlider* opacity_ = nullptr;
    QLabel* opacity_value_ = nullptr;
    ValueSlider* ep1_ = nullptr;
    QLabel* ep1_label_ = nullptr;
    QLabel* ep1_value_ = nullptr;
    QWidget* ep2_row_ = nullptr;
    ValueSlider* ep2_ = nullptr;
    QLabel* ep2_label_ = nullptr;
    QLabel* ep2_value_ = nullptr;
    ColourCard colours_;
};

// "80ms·12.5fps": the whole milliseconds, then 1000 / ms to one decimal.
std::string batch_speed_text(double delay);

}  // namespace elvarin
