/*
 * Creates the save and load buttons and runs the file dialogs behind them, turning each outcome
 * into a text for the status line. The row leaves its buttons unconnected: the caller wires them
 * and calls the dialog functions with its own look or mode and folder. Saving writes the look it
 * is given; loading hands a look back and applies nothing itself.
 */
#include "gui/widgets/style_buttons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/palette.h"
#include "app/tab_looks.h"
#include "gui/widgets/setting_rows.h"
#include "gui/widgets/system_choosers.h"
#include "gui/widgets/widget_style.h"
#include "i18n/messages.h"
#include "platform/path_text.h"

namespace elvarin {

namespace {

const QString STYLE_FILTERS = QString::fromUtf8("Styles Elvarin (*.elvarin-style.toml);;Tous les fichiers (*)");

}  // namespace

StyleButtons add_style_buttons(QVBoxLayout* column, const RowLook& look) {
    QWidget* row = add_look_row(column, look);
    auto* layout = static_cast<QHBoxLayout*>(row->layout());
    StyleButtons b;
    b.save = make_flat_button(row, qs(t("btn_style_save")), TEXT, PANEL2, false, 26, 10);
    b.load = make_flat_button(row, qs(t("btn_style_load")), TEXT, PANEL2, false, 26, 10);
    layout->addWidget(b.save);
    layout->addWidget(b.load);
    layout->addStretch(1);
    return b;
}

// The stem depends on the look's mode, and the proposed name is put under `dir` only when there is
// one.
std::optional<QString> save_style_dialog(QWidget* parent, Choosers& choosers, const StyleLook& look, const QString& dir) {
    const std::string stem = look.mode == BatchMode::anim ? "animation" : "icone_fixe";
    QString proposed = qs(proposed_style_name(stem));
    if (!dir.isEmpty()) proposed = dir + "/" + proposed;
    const auto file = choosers.save_file(parent, QString::fromUtf8("Enregistrer le style"), proposed, STYLE_FILTERS,
                                         "elvarin-style.toml");
    // No file and an empty name both count as cancelled, so the caller leaves its status line
    // alone.
    if (!file || file->isEmpty()) return std::nullopt;
    std::string chosen = file->toStdString();
    // A bare name gets the style suffix, as the system dialog would add it.
    if (!QString::fromStdString(chosen).endsWith(".toml", Qt::CaseInsensitive)) chosen += std::string(STYLE_FILE_SUFFIX);
    const std::filesystem::path path = utf8_to_path(chosen);
    // A failed write becomes the returned status text, so a result that holds a value does not by
    // itself mean the style was saved.
    try {
        save_look(path, look);
    } catch (const std::exception& e) {
        return qs(t("status_style_error", {{"e", sanitize_utf8(e.what())}}));
    }
    return qs(t("status_style_saved", {{"name", path_to_utf8(path.filename())}}));
}

LoadedStyle load_style_dialog(QWidget* parent, Choosers& choosers, BatchMode mode, const QString& dir) {
    const QStringList files = choosers.open_files(parent, QString::fromUtf8("Charger un style"), dir, STYLE_FILTERS);
    LoadedStyle out;
    // Cancelled: both members stay empty. Otherwise only the first chosen file is read.
    if (files.isEmpty()) return out;
    const std::filesystem::path path = utf8_to_path(files.front().toStdString());
    try {
        // When load_look throws, `look` stays empty and only the error text is set, so the caller
        // can test `look` before applying anything.
        out.look = load_look(path, mode);
        out.status = qs(t("status_style_loaded", {{"name", path_to_utf8(path.filename())}}));
    } catch (const std::exception& e) {
        out.status = qs(t("status_style_error", {{"e", sanitize_utf8(e.what())}}));
    }
    return out;
}

}  // namespace elvarin
