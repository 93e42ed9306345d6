/*
 * Turns the tab's controls into a framed icon, once as a live preview and once as an export. A
 * preview travels as a FixedRequest through preview_ and comes back as a FixedPreview to
 * show_fixed_result, together with the request that asked for it. Settings live in FixedTabState,
 * which st() reaches, while the colour controls are delegated to colours_. The counter change_seq_
 * is copied into each request, so a result can be matched to the settings it was asked for.
 */
#pragma once
// The Fixed icons tab: frame type and parameters, colours and export options
// of the framed 128 px icon, its 512 px preview and the Export PNG command.
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "gui/widgets/colour_card.h"
#include "gui/widgets/style_buttons.h"
#include "app/preview_controller.h"
#include "app/preview_jobs.h"
#include "imaging/image.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QPixmap;
class QTimer;
class QVBoxLayout;

namespace elvarin {

class MainWindow;
class DropZone;
class PreviewPanel;
class ValueSlider;
struct FixedTabState;

class FixedTab : public QWidget {
    Q_OBJECT
public:
    FixedTab(MainWindow& win, QWidget* parent);

    // The icon for the tab's settings, with optional colour overrides; size 0 is 128.
    Image render_icon(const Image& picture, const std::optional<std::string>& icon_colour = {},
                     const std::optional<std::string>& frame_colour = {}, int size = 0) const;
    // Renders the 512 px preview off the interface thread and shows it at 300 px.
    void update_preview();
    void schedule_refresh();
    void refresh_now();
    bool preview_job_in_flight() const { return preview_.busy(); }

    // Handlers of the controls.
    void on_frame_on_change(bool on);
    void on_frame_type_display_change(const QString& display);
    void on_frame_type_change();
    void toggle_colour_sync();
    // ColourTarget::second stands for the frame colour in this tab: frame_colour_button() is the
    // card's second button.
    void pick_colour(ColourTarget target);
    void apply_quick_colour(const QString& hex);
    void create_fixed_png();
    // "Enregistrer le style…" / "Charger un style…", and what loading does to the controls.
    void save_style();
    void load_style();
    void apply_look(const StyleLook& look);

    DropZone* drop_zone() const;
    void set_file_info(const QString& text);
    void set_status(const QString& text);
    // Export outcomes stay until the user changes a setting again.
    void set_status_sticky(const QString& text);
    QString status() const;

    QCheckBox* frame_on_box() const { return frame_on_; }
    QComboBox* frame_type_combo() const { return type_combo_; }
    QWidget* type_row() const { return type_row_; }
    QWidget* fp1_row() const { return fp1_row_; }
    QWidget* fp2_row() const { return fp2_row_; }
    QWidget* fp3_row() const { return fp3_row_; }
    QLabel* fp1_label() const { return fp1_label_; }
    QLabel* fp2_label() const { return fp2_label_; }
    QLabel* fp1_value() const { return fp1_value_; }
    QLabel* fp2_value() const { return fp2_value_; }
    QLabel* fp3_value() const { return fp3_value_; }
    ValueSlider* fp1_slider() const { return fp1_slider_; }
    ValueSlider* fp2_slider() const { return fp2_slider_; }
    ValueSlider* fp3_slider() const { return fp3_slider_; }
    // The colour controls are created by ColourCard::build, so these accessors are of use only
    // after it has run. The card makes sync_label() only when given a note key, and the swatches
    // only when given a quick-colour action.
    QCheckBox* tint_box() const { return colours_.tint(); }
    QPushButton* icon_colour_button() const { return colours_.icon_button(); }
    QPushButton* frame_colour_button() const { return colours_.second_button(); }
    QPushButton* sync_btn() const { return colours_.sync_btn(); }
    QLabel* sync_label() const { return colours_.sync_label(); }
    const std::array<QPushButton*, 8>& swatches() const { return colours_.swatches(); }
    QCheckBox* variants_box() const { return variants_; }
    QCheckBox* keep_white_box() const { return keep_white_; }
    QCheckBox* directions_box() const { return directions_; }
    QLabel* preview_area() const;
    QPushButton* export_button() const;
    QPushButton* batch_button() const;
    QPushButton* style_save_button() const { return style_buttons_.save; }
    QPushButton* style_load_button() const { return style_buttons_.load; }

signals:
    void fixed_refresh_ran();     // one per debounced burst
    // run_screenshot in main.cpp counts this signal as one of the two previews it waits for. It
    // has to come after an error too, or the screenshot of a loaded picture ends at the 60 s
    // limit.
    void fixed_preview_ready();   // the latest preview (or its error) arrived

private:
    void build_cards(QVBoxLayout* column);
    void rewrite_fp_labels();
    // Holds its images and parameters by value, so a job has no need to read the widgets. With seq
    // 7 in the request and change_seq_ at 9, the settings have moved on since the preview was
    // asked for.
    struct FixedRequest {
        Image source;
        FixedParams params;
        Image board;
        std::uint64_t seq = 0;  // change_seq_ when asked
    };
    void start_preview_job(bool new_picture = false);
    void show_fixed_result(FixedPreview& result, const FixedRequest& request);
    void guarded(const char* what, const std::function<void()>& body);
    // The const overload lets const methods such as render_icon read the state without being able
    // to change it.
    FixedTabState& st();
    const FixedTabState& st() const;

    MainWindow& win_;
    PreviewPanel* panel_ = nullptr;
    QTimer* refresh_timer_ = nullptr;
    QCheckBox* frame_on_ = nullptr;
    QComboBox* type_combo_ = nullptr;
    QWidget* type_row_ = nullptr;
    QWidget* fp1_row_ = nullptr;
    QWidget* fp2_row_ = nullptr;
    QWidget* fp3_row_ = nullptr;
    QLabel* fp1_label_ = nullptr;
    QLabel* fp2_label_ = nullptr;
    QLabel* fp1_value_ = nullptr;
    QLabel* fp2_value_ = nullptr;
    QLabel* fp3_value_ = nullptr;
    QLabel* fp3_label_ = nullptr;
    ValueSlider* fp1_slider_ = nullptr;
    ValueSlider* fp2_slider_ = nullptr;
    ValueSlider* fp3_slider_ = nullptr;
    // Keeps pointers to the two colours and the sync flag, not copies, so the values given to its
    // build must stay in place as long as the card is used.
    ColourCard colours_;
    QCheckBox* variants_ = nullptr;
    QCheckBox* keep_white_ = nullptr;
    StyleButtons style_buttons_;
    QCheckBox* directions_ = nullptr;

    std::uint64_t change_seq_ = 0;
    std::uint64_t status_lock_seq_ = 0;
    // Declared last and therefore destroyed first, while the counters and the colour card above
    // still exist.
    PreviewController<FixedRequest, FixedPreview> preview_;
};

}  // namespace elvarin
