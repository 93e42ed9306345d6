#pragma once
// The rows of the settings columns, built one way for the tabs' cards and the
// batch window: a label, a slider and its value; a label and a drop-down. A
// row look says how far a row sits from its column's sides and how wide its
// parts start, so both places share the builders and differ only in data.
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QSlider;
class QVBoxLayout;
class QWidget;

namespace elvarin {

class ValueSlider;

struct RowLook {
    int side_margin;
    int above, below;
    int spacing;
    int group_gap;  // between two label-and-control groups of one row
    bool bold_label;
    int label_width;  // a minimum: a longer translation widens it
    int slider_width;
    int slider_min_width;  // 0: the slider keeps its width; else it gives way down to this
    int value_width;  // a minimum, for the longest value the row shows
    int value_point_size;
    const char* value_colour;
    void (*style_slider)(QSlider*);  // nullptr: the slider keeps the program's look
    void (*style_combo)(QComboBox*);
};

// The rows of the tabs' cards.
extern const RowLook CARD_ROW;
// The rows of the batch window's settings column.
extern const RowLook BATCH_ROW;

// An empty row of the look (a horizontal layout) added to the column.
QWidget* add_look_row(QVBoxLayout* column, const RowLook& look);

struct SliderRow {
    QWidget* row = nullptr;
    QLabel* label = nullptr;
    ValueSlider* slider = nullptr;
    QLabel* value = nullptr;  // none on a row built without a value
};

enum class ValueLabel { shown, none };

// label, slider, value: `value_width` 0 takes the look's.
SliderRow add_slider_row(QVBoxLayout* column, const RowLook& look, const QString& label, double* bound, double lo,
                         double hi, std::function<void(double)> on_change, ValueLabel value = ValueLabel::shown,
                         int value_width = 0);

// Makes a value label wide enough for the widest of `texts` (the values at
// the ends of its range), so no value is ever cut when the row is squeezed.
void reserve_value_room(QLabel* value, const std::vector<QString>& texts);

// A label and a drop-down of `items` at the end of `row` (after the look's
// gap when the row holds something already), the current one
// selected; `activated` gets the shown text a user picks.
QComboBox* add_labelled_combo(QWidget* row, const RowLook& look, const QString& label, int label_width, int width,
                              const std::vector<QString>& items, const QString& current,
                              std::function<void(const QString&)> activated);

// The effect and style drop-downs side by side on one row, as in the
// Animations tab and the batch window's animated mode.
struct EffectStyleWidths {
    int effect_label, effect, style_label, style;
};
struct EffectStyleRow {
    QComboBox* effect = nullptr;
    QComboBox* style = nullptr;
};
EffectStyleRow add_effect_style_row(QVBoxLayout* column, const RowLook& look, const EffectStyleWidths& widths,
                                    const std::string& effect, const std::string& preset,
                                    std::function<void(const QString&)> effect_chosen,
                                    std::function<void(const QString&)> style_chosen);

// Every frame type's shown name, in the list's order.
std::vector<QString> frame_type_names();

}  // namespace elvarin
