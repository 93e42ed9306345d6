#pragma once
// The batch window's settings in fixed mode: the frame type and its three
// sliders, the colours, whether the frame is applied, the variants and the
// directions. The rows are the tabs' own builders; the values live in the
// window's copy of the settings, which this section only writes through.
#include <QString>
#include <functional>

#include "app/colour_sync.h"
#include "batch/batch_job.h"
#include "gui/widgets/colour_card.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;

namespace elvarin {

class Choosers;
class ValueSlider;

class BatchFixedSettings {
public:
    struct Hooks {
        // A frame parameter moved: the preview's short-delay refresh.
        std::function<void()> frame_param_changed;
        // A colour changed: the preview's immediate refresh.
        std::function<void()> colour_changed;
        // The frame switched on or off: the preview redraws from scratch.
        std::function<void()> frame_switched;
        // A setting the automatic suffix is made of.
        std::function<void()> renamed;
        std::function<void(ColourTarget)> pick;
        std::function<QCheckBox*(QWidget* section)> keep_white_box;
    };

    // `sync` is the window's own sync flag: the fixed settings carry none.
    BatchFixedSettings(BatchFixedParams& params, bool& sync, Hooks hooks)
        : p_(params), sync_(sync), hooks_(std::move(hooks)) {}

    void build(QWidget* section);

    void on_frame_type_changed(const QString& display);
    void pick_colour(ColourTarget target, QWidget* parent, Choosers& choosers);
    void toggle_sync();

    QComboBox* frame_combo() const { return frame_combo_; }
    ValueSlider* fp1_slider() const { return fp1_; }
    ValueSlider* fp2_slider() const { return fp2_; }
    QLabel* fp2_label() const { return fp2_label_; }
    QLabel* fp2_value() const { return fp2_value_; }
    ValueSlider* fp3_slider() const { return fp3_; }
    QCheckBox* frame_on_box() const { return frame_on_; }
    QCheckBox* directions_box() const { return directions_; }
    QCheckBox* variants_box() const { return variants_; }
    const ColourCard& colours() const { return colours_; }

private:
    BatchFixedParams& p_;
    bool& sync_;
    Hooks hooks_;
    QComboBox* frame_combo_ = nullptr;
    ValueSlider* fp1_ = nullptr;
    QLabel* fp1_label_ = nullptr;
    QLabel* fp1_value_ = nullptr;
    ValueSlider* fp2_ = nullptr;
    QLabel* fp2_label_ = nullptr;
    QLabel* fp2_value_ = nullptr;
    ValueSlider* fp3_ = nullptr;
    QLabel* fp3_value_ = nullptr;
    QCheckBox* frame_on_ = nullptr;
    QCheckBox* directions_ = nullptr;
    QCheckBox* variants_ = nullptr;
    ColourCard colours_;
};

}  // namespace elvarin
