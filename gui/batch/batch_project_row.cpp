// The batch window's style and project files: its settings saved as a style
// or loaded from one, and its list and settings saved as a project file or
// opened from one. The formats are project/'s; this file only asks and shows.
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/palette.h"
#include "app/tab_looks.h"
#include "app/version.h"
#include "gui/app/main_window.h"
#include "gui/batch/batch_preview_view.h"
#include "gui/batch/batch_window.h"
#include "gui/widgets/style_buttons.h"
#include "gui/widgets/system_choosers.h"
#include "gui/widgets/widget_style.h"
#include "batch/batch_naming.h"
#include "i18n/messages.h"
#include "platform/path_text.h"
#include "project/project_draft.h"

namespace elvarin {

namespace {

const QString PROJECT_FILTERS = QString::fromUtf8("Projets Elvarin (*.toml);;Tous les fichiers (*)");

// Starting folder for the style and project choosers: the parent of the first listed picture,
// whatever the folders of the others. An empty list gives an empty string, which save_project()
// tests before joining a path.
QString folder_of_first(const std::vector<std::string>& files) {
    return files.empty() ? QString() : qs(path_to_utf8(utf8_to_path(files.front()).parent_path()));
}

}  // namespace

QWidget* BatchWindow::build_files_row(QWidget* pane) {
    auto* box = new QWidget(pane);
    auto* lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);
    // Two by two, so that each text fits at the window's smallest size in every language.
    auto* buttons = new QGridLayout();
    buttons->setSpacing(6);
    int placed = 0;
    // Places each new button from the count so far: row placed / 2, column placed % 2. The third
    // button sees placed = 2 and goes to row 1, column 0, so the order of the calls below is the
    // reading order.
    const auto button = [&](const char* key) {
        QPushButton* b = make_flat_button(box, qs(t(key)), TEXT, PANEL2, false, 26, 8);
        buttons->addWidget(b, placed / 2, placed % 2);
        ++placed;
        return b;
    };
    style_save_btn_ = button("btn_style_save");
    style_load_btn_ = button("btn_style_load");
    project_save_btn_ = button("batch_project_save");
    project_open_btn_ = button("batch_project_open");
    lay->addLayout(buttons);
    file_status_ = new QLabel(box);
    file_status_->setWordWrap(true);
    file_status_->setStyleSheet(QString("color: %1; background: transparent;").arg(SUBTEXT));
    lay->addWidget(file_status_);
    connect(style_save_btn_, &QPushButton::clicked, this, [this] { save_style(); });
    connect(style_load_btn_, &QPushButton::clicked, this, [this] { load_style(); });
    connect(project_save_btn_, &QPushButton::clicked, this, [this] { save_project(); });
    connect(project_open_btn_, &QPushButton::clicked, this, [this] { open_project(); });
    return box;
}

// Gathers the settings of both modes, whichever is active. The Castrelle size is read from the
// main window's state at the time of the call, since it is not among the batch's own copies.
StyleLook BatchWindow::look() const {
    StyleLook look;
    look.mode = mode_;
    look.anim = anim_;
    look.fixed = fixed_;
    look.castrelle_size = main_.state().anim.castrelle_size;
    look.keep_white = keep_white_on_;
    return look;
}

// Takes over the settings of a loaded style or project. The window keeps its own mode_, and the
// look's Castrelle size is not written back to the main window. The values must be in place before
// the controls are rebuilt and the suffix is computed, because both start from them.
void BatchWindow::apply_look(const StyleLook& look) {
    anim_ = look.anim;
    fixed_ = BatchFixedParams(look.fixed);
    keep_white_on_ = look.keep_white;
    // The controls are built again on the new values; the old section goes with its own.
    anim_settings_.reset();
    // Both pointers are cleared because colours(), toggle_sync() and their like pick the active
    // settings by testing which one is set.
    fixed_settings_.reset();
    put_settings_section(new_settings_section());
    // Replaces whatever stood in the suffix field, so a caller with a suffix of its own has to set
    // it after apply_look().
    rename_automatically();
    preview_->refresh_preview();
}

// No status from the dialog leaves the previous message in place.
void BatchWindow::save_style() {
    if (const auto status = save_style_dialog(this, main_.choosers(), look(), folder_of_first(files_)))
        file_status_->setText(*status);
}

// The look and the message are handled apart: a load that yields no look can still report why, and
// the settings then stay as they were.
void BatchWindow::load_style() {
    const LoadedStyle loaded = load_style_dialog(this, main_.choosers(), mode_, folder_of_first(files_));
    if (loaded.look) apply_look(*loaded.look);
    if (!loaded.status.isEmpty()) file_status_->setText(loaded.status);
}

void BatchWindow::save_project() {
    QString proposed = qs("projet.toml");
    // With a first picture in /photos/cats the proposal is /photos/cats/projet.toml; with an empty
    // list it is the bare file name.
    if (const QString dir = folder_of_first(files_); !dir.isEmpty()) proposed = dir + "/" + proposed;
    const auto chosen = main_.choosers().save_file(this, QString::fromUtf8("Enregistrer le projet"), proposed,
                                                   PROJECT_FILTERS, "toml");
    if (!chosen || chosen->isEmpty()) return;
    const std::filesystem::path file = utf8_to_path(chosen->toStdString());
    ProjectDraft draft;
    for (const auto& f : files_) draft.pictures.push_back(utf8_to_path(f));
    draft.output_folder = utf8_to_path(output_folder_);
    draft.look = look();
    draft.prefix = std_string(prefix_->text());
    // An automatic suffix stays automatic: the project follows its style's effect or frame.
    const std::string suffix = std_string(suffix_->text());
    const std::string automatic = mode_ == BatchMode::fixed ? automatic_suffix_fixed(fixed_) : automatic_suffix_anim(anim_);
    // draft.suffix stays unset when the field equals the computed suffix. open_project() then
    // leaves the one that apply_look() has just worked out from the loaded settings.
    if (suffix != automatic) draft.suffix = suffix;
    try {
        write_project_file(file, draft, APP_VERSION);
        file_status_->setText(qs(t("status_project_saved", {{"name", path_to_utf8(file.filename())}})));
    } catch (const std::exception& e) {
        // The exception's text may come from the system in another encoding, so it is cleaned
        // before it enters a UTF-8 message.
        file_status_->setText(qs(t("status_project_error", {{"e", sanitize_utf8(e.what())}})));
    }
}

// Reads the whole project before touching the window: a file that fails to open leaves the list,
// the folder and the settings unchanged, with only the status line telling of it.
void BatchWindow::open_project() {
    const QStringList chosen =
        main_.choosers().open_files(this, QString::fromUtf8("Ouvrir un projet"), folder_of_first(files_), PROJECT_FILTERS);
    if (chosen.isEmpty()) return;
    // The chooser can return several files; the first one is opened.
    const std::filesystem::path file = utf8_to_path(chosen.front().toStdString());
    ProjectDraft draft;
    try {
        draft = open_project_draft(file, mode_);
    } catch (const std::exception& e) {
        file_status_->setText(qs(t("status_project_error", {{"e", sanitize_utf8(e.what())}})));
        return;
    }
    // The project's pictures replace the current list, they are not added to it.
    files_.clear();
    for (const auto& p : draft.pictures) files_.push_back(path_to_utf8(p));
    // Kept equal to files_, as the constructor does when the window opens.
    main_.state().last_batch_list = files_;
    output_folder_ = path_to_utf8(draft.output_folder);
    out_label_->setText(qs(output_folder_));
    out_label_->setStyleSheet(QString("color: %1; background: transparent;").arg(CYAN));
    // Comes before the two name fields: apply_look() rewrites the suffix, and a suffix stored in
    // the project must have the last word.
    apply_look(draft.look);
    prefix_->setText(qs(draft.prefix));
    if (draft.suffix) suffix_->setText(qs(*draft.suffix));
    redraw_list();
    update_name_preview();
    file_status_->setText(qs(t("status_project_opened", {{"name", path_to_utf8(file.filename())}})));
}

}  // namespace elvarin
