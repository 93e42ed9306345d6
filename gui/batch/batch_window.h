#pragma once
// The batch window: a list of pictures, where and how their icons are named,
// the settings of the batch mode (a copy of the active tab's, taken once at
// opening) and a live preview of the selected picture. Run asks about
// existing outputs, closes the window and starts the progress window.
#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "batch/batch_job.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QWidget;

namespace elvarin {

class BatchPreview;
class MainWindow;
class ProgressWindow;
class ValueSlider;
struct BatchPreviewSnapshot;

class BatchWindow : public QDialog {
    Q_OBJECT
public:
    BatchWindow(MainWindow& main, const std::vector<std::string>& paths);
    ~BatchWindow() override;

    BatchMode mode() const { return mode_; }
    const std::vector<std::string>& files() const { return files_; }
    // Empty: every output beside its own picture.
    const std::string& output_folder() const { return output_folder_; }
    // The batch settings (the window's own copy).
    const BatchAnimParams& anim() const { return anim_; }
    const BatchFixedParams& fixed() const { return fixed_; }
    bool fixed_sync() const { return fixed_sync_; }
    // The job the Run button would start now (policy overwrite).
    BatchJob current_job() const;

    // Commands, as the buttons and keys call them.
    void add_files();
    void remove_selected();
    void reset();
    void browse_output();
    void cancel();
    void run_clicked();
    void confirm_and_run();
    void on_listbox_select();
    void on_effect_changed(const QString& display);
    void on_frame_type_changed(const QString& display);
    void pick_colour(const QString& target);  // "icon", "fx" (mode anim) or "frame" (mode fixed)
    void toggle_sync();

    BatchPreview* preview() const { return preview_; }
    QListWidget* list() const { return list_; }
    QLabel* files_header() const { return files_header_; }
    QPushButton* run_button() const { return run_btn_; }
    QPushButton* add_button() const { return add_btn_; }
    QPushButton* remove_button() const { return remove_btn_; }
    QPushButton* reset_button() const { return reset_btn_; }
    QPushButton* cancel_button() const { return cancel_btn_; }
    QLabel* output_folder_label() const { return out_label_; }
    QLineEdit* prefix_edit() const { return prefix_; }
    QLineEdit* suffix_edit() const { return suffix_; }
    QLabel* name_preview() const { return name_preview_; }
    QScrollArea* settings_area() const { return scroll_; }
    // Mode anim.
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
    QLabel* sync_note() const { return sync_note_; }
    // Mode fixed.
    QComboBox* frame_combo() const { return frame_combo_; }
    ValueSlider* fp1_slider() const { return fp1_; }
    ValueSlider* fp2_slider() const { return fp2_; }
    QLabel* fp2_label() const { return fp2_label_; }
    QLabel* fp2_value() const { return fp2_value_; }
    ValueSlider* fp3_slider() const { return fp3_; }
    QCheckBox* frame_on_box() const { return frame_on_; }
    // Both modes.
    QCheckBox* tint_box() const { return tint_; }
    QCheckBox* directions_box() const { return directions_; }
    QCheckBox* variants_box() const { return variants_; }
    QCheckBox* keep_white_box() const { return keep_white_; }
    bool keep_white() const { return keep_white_on_; }
    QCheckBox* contact_sheet_box() const { return contact_sheet_box_; }
    QPushButton* sync_button() const { return sync_btn_; }
    QPushButton* icon_swatch() const { return icon_swatch_; }
    QPushButton* second_swatch() const { return second_swatch_; }

signals:
    // Run confirmed: the batch window closes and this progress window runs.
    void run_started(elvarin::ProgressWindow* progress);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_files_pane(QWidget* pane);
    void build_config_pane(QWidget* pane);
    void build_anim_section(QWidget* section);
    void build_fixed_section(QWidget* section);
    void build_preview_pane(QWidget* pane);
    void redraw_list();
    void update_name_preview();
    void setting_changed();  // a control that asks for the debounced refresh
    QCheckBox* keep_white_check(QWidget* section);
    void set_ep_rows();
    void set_fp_rows();
    void paint_swatches();
    void release_window();
    BatchPreviewSnapshot snapshot() const;

    MainWindow& main_;
    BatchMode mode_;
    std::vector<std::string> files_;
    std::string output_folder_;
    BatchAnimParams anim_;
    BatchFixedParams fixed_;
    bool fixed_sync_ = false;
    bool keep_white_on_ = false;
    bool contact_sheet_ = true;
    bool released_ = false;
    bool closing_ = false;
    std::string name_preview_text_;

    BatchPreview* preview_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* files_header_ = nullptr;
    QPushButton* add_btn_ = nullptr;
    QPushButton* remove_btn_ = nullptr;
    QPushButton* cancel_btn_ = nullptr;
    QPushButton* reset_btn_ = nullptr;
    QPushButton* run_btn_ = nullptr;
    QLabel* out_label_ = nullptr;
    QLineEdit* prefix_ = nullptr;
    QLineEdit* suffix_ = nullptr;
    QLabel* name_preview_ = nullptr;
    QScrollArea* scroll_ = nullptr;

    QCheckBox* effect_on_ = nullptr;
    QComboBox* effect_combo_ = nullptr;
    QComboBox* style_combo_ = nullptr;
    ValueSlider* speed_ = nullptr;
    QLabel* speed_value_ = nullptr;
    ValueSlider* margin_ = nullptr;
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
    QLabel* sync_note_ = nullptr;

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

    QCheckBox* tint_ = nullptr;
    QCheckBox* directions_ = nullptr;
    QCheckBox* variants_ = nullptr;
    QCheckBox* keep_white_ = nullptr;
    QCheckBox* contact_sheet_box_ = nullptr;
    QPushButton* sync_btn_ = nullptr;
    QPushButton* icon_swatch_ = nullptr;
    QPushButton* second_swatch_ = nullptr;  // effect colour (anim) or frame colour (fixed)
};

// Builds and shows the batch window for a list of full paths and returns as
// soon as it is shown.
BatchWindow* open_batch_with_paths(MainWindow& main, const std::vector<std::string>& paths);

// "80ms·12.5fps": the whole milliseconds, then 1000 / ms to one decimal.
std::string batch_speed_text(double delay);

}  // namespace elvarin
