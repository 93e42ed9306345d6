#pragma once
// The batch window: a list of pictures, where and how their icons are named,
// the settings of the batch mode (a copy of the active tab's, taken once at
// opening) and a live preview of the selected picture. Run asks about
// existing outputs, closes the window and starts the progress window.
//
// Its parts: the file list (batch_file_list.cpp), where and how outputs are
// named (batch_output_naming.cpp), the settings of each mode
// (BatchAnimSettings, BatchFixedSettings) and the preview (BatchPreview).
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/colour_sync.h"
#include "batch/batch_job.h"
#include "gui/batch/batch_anim_settings.h"
#include "gui/batch/batch_fixed_settings.h"
#include "project/style_look.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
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
    // The second colour is the effect's (mode anim) or the frame's (mode fixed).
    void pick_colour(ColourTarget target);
    void toggle_sync();
    // Style and project files (batch_project_row.cpp).
    void save_style();
    void load_style();
    void save_project();
    void open_project();
    void apply_look(const StyleLook& look);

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
    // Mode anim (null in mode fixed).
    BatchAnimSettings* anim_settings() const { return anim_settings_.get(); }
    QCheckBox* effect_on_box() const { return anim_settings_ ? anim_settings_->effect_on_box() : nullptr; }
    QComboBox* effect_combo() const { return anim_settings_ ? anim_settings_->effect_combo() : nullptr; }
    QComboBox* style_combo() const { return anim_settings_ ? anim_settings_->style_combo() : nullptr; }
    ValueSlider* speed_slider() const { return anim_settings_ ? anim_settings_->speed_slider() : nullptr; }
    QLabel* speed_value() const { return anim_settings_ ? anim_settings_->speed_value() : nullptr; }
    ValueSlider* opacity_slider() const { return anim_settings_ ? anim_settings_->opacity_slider() : nullptr; }
    ValueSlider* thickness_slider() const { return anim_settings_ ? anim_settings_->thickness_slider() : nullptr; }
    ValueSlider* ep1_slider() const { return anim_settings_ ? anim_settings_->ep1_slider() : nullptr; }
    QLabel* ep1_label() const { return anim_settings_ ? anim_settings_->ep1_label() : nullptr; }
    QWidget* ep2_row() const { return anim_settings_ ? anim_settings_->ep2_row() : nullptr; }
    ValueSlider* ep2_slider() const { return anim_settings_ ? anim_settings_->ep2_slider() : nullptr; }
    QLabel* ep2_label() const { return anim_settings_ ? anim_settings_->ep2_label() : nullptr; }
    QLabel* sync_note() const { return anim_settings_ ? anim_settings_->colours().sync_label() : nullptr; }
    // Mode fixed (null in mode anim).
    BatchFixedSettings* fixed_settings() const { return fixed_settings_.get(); }
    QComboBox* frame_combo() const { return fixed_settings_ ? fixed_settings_->frame_combo() : nullptr; }
    ValueSlider* fp1_slider() const { return fixed_settings_ ? fixed_settings_->fp1_slider() : nullptr; }
    ValueSlider* fp2_slider() const { return fixed_settings_ ? fixed_settings_->fp2_slider() : nullptr; }
    QLabel* fp2_label() const { return fixed_settings_ ? fixed_settings_->fp2_label() : nullptr; }
    QLabel* fp2_value() const { return fixed_settings_ ? fixed_settings_->fp2_value() : nullptr; }
    ValueSlider* fp3_slider() const { return fixed_settings_ ? fixed_settings_->fp3_slider() : nullptr; }
    QCheckBox* frame_on_box() const { return fixed_settings_ ? fixed_settings_->frame_on_box() : nullptr; }
    // Both modes.
    QCheckBox* tint_box() const { return colours().tint(); }
    QCheckBox* directions_box() const;
    QCheckBox* variants_box() const;
    QCheckBox* keep_white_box() const { return keep_white_; }
    bool keep_white() const { return keep_white_on_; }
    QCheckBox* contact_sheet_box() const { return contact_sheet_box_; }
    QPushButton* style_save_button() const { return style_save_btn_; }
    QPushButton* style_load_button() const { return style_load_btn_; }
    QPushButton* project_save_button() const { return project_save_btn_; }
    QPushButton* project_open_button() const { return project_open_btn_; }
    QLabel* file_status() const { return file_status_; }
    QPushButton* sync_button() const { return colours().sync_btn(); }
    QPushButton* icon_swatch() const { return colours().icon_button(); }
    QPushButton* second_swatch() const { return colours().second_button(); }

signals:
    // Run confirmed: the batch window closes and this progress window runs.
    void run_started(elvarin::ProgressWindow* progress);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_files_pane(QWidget* pane);
    void build_config_pane(QWidget* pane);
    void build_settings(QWidget* section);
    void build_preview_pane(QWidget* pane);
    QWidget* build_files_row(QWidget* pane);
    QWidget* new_settings_section();
    // The mode's settings in the column, in place of the previous ones.
    void put_settings_section(QWidget* section);
    void fit_column_to_widest();
    StyleLook look() const;
    void redraw_list();
    void update_name_preview();
    void setting_changed();  // a control that asks for the debounced refresh
    QCheckBox* keep_white_check(QWidget* section);
    void rename_automatically();
    const ColourCard& colours() const;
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
    QVBoxLayout* settings_column_ = nullptr;
    QWidget* section_ = nullptr;

    std::unique_ptr<BatchAnimSettings> anim_settings_;
    std::unique_ptr<BatchFixedSettings> fixed_settings_;
    QCheckBox* keep_white_ = nullptr;
    QCheckBox* contact_sheet_box_ = nullptr;
    QPushButton* style_save_btn_ = nullptr;
    QPushButton* style_load_btn_ = nullptr;
    QPushButton* project_save_btn_ = nullptr;
    QPushButton* project_open_btn_ = nullptr;
    QLabel* file_status_ = nullptr;
};

// Builds and shows the batch window for a list of full paths and returns as
// soon as it is shown.
BatchWindow* open_batch_with_paths(MainWindow& main, const std::vector<std::string>& paths);

}  // namespace elvarin
