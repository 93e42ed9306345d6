/*
 * Declares a widget that stands between the main window and the controls of one tab. User actions
 * enter through the public handlers, which work on the state held by the window, and the window
 * answers through the small set of preview, status and file-info setters. The accessors hand out
 * the live controls, so a test can operate them and read the result from the same objects.
 */
#pragma once
// The Animations tab: the effect, its style and parameters, speed, margin,
// thickness, opacity, colours and export options of the animated icon, with
// the live preview on the right and the Create APNG command.
#include <QWidget>
#include <array>
#include <functional>

#include "animated/effect_catalogue.h"
#include "gui/widgets/colour_card.h"
#include "gui/widgets/style_buttons.h"

// Forward declarations are enough, since the header uses these types only through pointers and
// references; sources that call into them include the full headers.
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QPixmap;
class QVBoxLayout;

namespace elvarin {

class MainWindow;
class DropZone;
class PreviewPanel;
class ValueSlider;
struct AnimTabState;

// The settings are not members here: they live in the main window's state, and the members below
// are the controls that display them.
class AnimationsTab : public QWidget {
    Q_OBJECT
public:
    // Keeps a reference to `win`, which must outlive the tab and already be able to supply its
    // state, because the controls are built from it at once.
    AnimationsTab(MainWindow& win, QWidget* parent);

    // Handlers of the controls (public so tests drive them as a user would).
    void on_effect_display_change(const QString& display);
    // For an effect already written to the state; on_effect_display_change() is the entry that
    // starts from a name in the list.
    void on_effect_change();
    void on_preset_display_change(const QString& display);
    void update_effect_params();
    // Changes the label only and requests no refresh, unlike most of the other handlers.
    void update_delay();
    void toggle_colour_sync();
    void apply_quick_colour(const QString& hex);
    void pick_colour(ColourTarget target);
    void create_apng();
    // "Enregistrer le style…" / "Charger un style…", and what loading does to the controls.
    void save_style();
    void load_style();
    // Overwrites the current animation parameters without asking, then requests a refresh.
    void apply_look(const StyleLook& look);

    // What the main window writes.
    DropZone* drop_zone() const;
    void set_file_info(const QString& text);
    void set_status(const QString& text);
    QString status() const;
    void show_preview(const QPixmap& frame);

    // The controls, for tests and for the screenshot.
    QCheckBox* effect_on_box() const { return effect_on_; }
    QComboBox* effect_combo() const { return effect_combo_; }
    QComboBox* style_combo() const { return style_combo_; }
    QLabel* ep1_label() const { return ep1_label_; }
    QLabel* ep1_value() const { return ep1_value_; }
    ValueSlider* ep1_slider() const { return ep1_slider_; }
    // The whole second-parameter row, hidden as a unit when the effect has only one parameter. Its
    // label and slider exist even then.
    QWidget* ep2_row() const { return ep2_row_; }
    QLabel* ep2_label() const { return ep2_label_; }
    QLabel* ep2_value() const { return ep2_value_; }
    ValueSlider* ep2_slider() const { return ep2_slider_; }
    ValueSlider* speed_slider() const { return speed_slider_; }
    QLabel* speed_value() const { return speed_value_; }
    ValueSlider* margin_slider() const { return margin_slider_; }
    ValueSlider* thickness_slider() const { return thickness_slider_; }
    QLabel* thickness_value() const { return thickness_value_; }
    ValueSlider* opacity_slider() const { return opacity_slider_; }
    QLabel* opacity_value() const { return opacity_value_; }
    QCheckBox* tint_box() const { return colours_.tint(); }
    QPushButton* icon_colour_button() const { return colours_.icon_button(); }
    QPushButton* fx_colour_button() const { return colours_.second_button(); }
    QPushButton* sync_btn() const { return colours_.sync_btn(); }
    QLabel* sync_label() const { return colours_.sync_label(); }
    const std::array<QPushButton*, 8>& swatches() const { return colours_.swatches(); }
    QCheckBox* keep_frames_box() const { return keep_frames_; }
    QCheckBox* castrelle_box() const { return castrelle_; }
    QCheckBox* directions_box() const { return directions_; }
    QCheckBox* variants_box() const { return variants_; }
    QCheckBox* keep_white_box() const { return keep_white_; }
    QLabel* preview_area() const;
    QLabel* file_info() const;
    QPushButton* create_button() const;
    QPushButton* batch_button() const;
    QPushButton* style_save_button() const { return style_buttons_.save; }
    QPushButton* style_load_button() const { return style_buttons_.load; }

    // Thickness and opacity labels follow their fields, also when code sets them.
    void set_thickness(double v);
    void set_opacity(double v);

private:
    void build_cards(QVBoxLayout* column);
    void refresh();
    // `what` names the action for the report and `body` is the work itself, run before the handler
    // returns, so it may capture locals by reference.
    void guarded(const char* what, const std::function<void()>& body);
    AnimTabState& st();

    MainWindow& win_;
    // The control pointers are null until build_cards() has run in the constructor. After that
    // they are not reassigned.
    QCheckBox* effect_on_ = nullptr;
    QComboBox* effect_combo_ = nullptr;
    QComboBox* style_combo_ = nullptr;
    QLabel* ep1_label_ = nullptr;
    QLabel* ep1_value_ = nullptr;
    ValueSlider* ep1_slider_ = nullptr;
    QWidget* ep2_row_ = nullptr;
    QLabel* ep2_label_ = nullptr;
    QLabel* ep2_value_ = nullptr;
    ValueSlider* ep2_slider_ = nullptr;
    ValueSlider* speed_slider_ = nullptr;
    QLabel* speed_value_ = nullptr;
    ValueSlider* margin_slider_ = nullptr;
    ValueSlider* thickness_slider_ = nullptr;
    QLabel* thickness_value_ = nullptr;
    ValueSlider* opacity_slider_ = nullptr;
    QLabel* opacity_value_ = nullptr;
    // Held by value and filled by its own build() call; the colour accessors above forward to it.
    ColourCard colours_;
    QCheckBox* keep_frames_ = nullptr;
    QCheckBox* castrelle_ = nullptr;
    QCheckBox* directions_ = nullptr;
    QCheckBox* variants_ = nullptr;
    QCheckBox* keep_white_ = nullptr;
    StyleButtons style_buttons_;
    // Set at the start of the constructor by build_tab_body(), ahead of all the cards.
    PreviewPanel* panel_ = nullptr;
};

}  // namespace elvarin
