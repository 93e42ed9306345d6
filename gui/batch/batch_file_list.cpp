/*
 * Keeps files_ and the list widget in step, with row i of the widget standing for files_[i].
 * Adding, removing and resetting edit the vector, then redraw_list rebuilds the rows and refreshes
 * the texts that count them. Selecting one row loads its picture in the preview, while several
 * show their number instead. When the list empties, the last batch list held in the main window's
 * state is cleared too.
 */
#include "gui/batch/batch_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/palette.h"
#include "batch/batch_naming.h"
#include "gui/app/main_window.h"
#include "gui/batch/batch_look.h"
#include "gui/batch/batch_preview_view.h"
#include "gui/widgets/dark_style.h"
#include "gui/widgets/system_choosers.h"
#include "gui/widgets/widget_style.h"
#include "i18n/messages.h"
#include "platform/files.h"

// The list of pictures: its pane, adding, removing, resetting, and the
// header, title and Run button that count it.
namespace elvarin {

namespace {

constexpr int FILES_PANE_MIN_W = 200;

}  // namespace

// The header stays blank here until redraw_list fills it. That method also uses run_btn_, which
// this pane does not create, so it may run only once both exist.
void BatchWindow::build_files_pane(QWidget* pane) {
    auto* lay = new QVBoxLayout(pane);
    lay->setContentsMargins(4, 4, 8, 4);
    lay->setSpacing(6);
    files_header_ = plain_label(pane, QString(), 10, true, TEXT);
    lay->addWidget(files_header_);
    list_ = new QListWidget(pane);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setFont(ui_font(9));
    list_->setStyleSheet(QString("QListWidget { background: %1; color: %2; border: 1px solid %3; outline: none; }"
                                 "QListWidget::item:selected { color: %4; background: #2a3545; }")
                             .arg(PANEL, TEXT, BORDER, CYAN) +
                         focus_rule("QListWidget"));
    // The list's events pass through the window's eventFilter before the list itself handles them.
    list_->installEventFilter(this);
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { on_listbox_select(); });
    lay->addWidget(list_, 1);
    QHBoxLayout* h = nullptr;
    auto* row = hrow(pane, &h);
    add_btn_ = bar_button(row, qs(t("batch_btn_add")), TEXT, PANEL2, false);
    remove_btn_ = bar_button(row, qs(t("batch_btn_remove")), ERR_RED, PANEL2, false);
    connect(add_btn_, &QPushButton::clicked, this, [this] { add_files(); });
    connect(remove_btn_, &QPushButton::clicked, this, [this] { remove_selected(); });
    h->addWidget(add_btn_);
    h->addWidget(remove_btn_);
    lay->addWidget(row);
    // An explicit minimum wins over the layout's: it must not be less than
    // the buttons' row needs in the longest language.
    pane->setMinimumWidth(std::max(FILES_PANE_MIN_W, lay->minimumSize().width()));
}

void BatchWindow::redraw_list() {
    {
        // Clearing a list with selected rows signals a selection change, which would run
        // on_listbox_select in the middle of the rebuild. The blocker ends with this scope, so
        // later selections are heard again.
        const QSignalBlocker block(list_);
        list_->clear();
        // The two leading spaces are only for show: a path is found again by its row number, not
        // by the row's text.
        for (const auto& f : files_) list_->addItem("  " + qs(picture_file_name(utf8_to_path(f))));
    }
    const std::size_t n = files_.size();
    files_header_->setText(qs(t("batch_files_header", {{"n", n}})));
    setWindowTitle(qs(t("batch_win_title", {{"mode", t(mode_ == BatchMode::fixed ? "batch_win_title_fixed" : "batch_win_title_anim")},
                                            {"n", n}})));
    // The plural mark starts at two: n = 0 and n = 1 give an empty string, n = 2 gives "s".
    run_btn_->setText(qs(t("batch_launch_btn", {{"n", n}, {"plural", n > 1 ? "s" : ""}})));
    // Nothing to run: the button says so by being off rather than by doing nothing.
    run_btn_->setEnabled(n > 0);
}

// An empty selection matches neither branch and leaves the preview as it is.
void BatchWindow::on_listbox_select() {
    const auto rows = list_->selectionModel()->selectedRows();
    if (rows.size() == 1) {
        const int r = rows.front().row();
        if (r >= 0 && static_cast<std::size_t>(r) < files_.size()) preview_->load_preview(qs(files_[static_cast<std::size_t>(r)]));
    } else if (rows.size() > 1) {
        preview_->show_placeholder(qs(t("batch_n_selected", {{"n", rows.size()}})));
    }
}

void BatchWindow::add_files() {
    QString dir;
    // The dialog opens in the folder of the first listed file. With an empty list, dir stays
    // empty.
    if (!files_.empty()) dir = qs(path_to_utf8(utf8_to_path(files_.front()).parent_path()));
    const QStringList chosen = main_.choosers().open_files(
        this, QString::fromUtf8("Ajouter des fichiers"), dir,
        QString::fromUtf8("Images (PNG, JPG, SVG) (*.png *.jpg *.jpeg *.webp *.svg)"));
    bool added = false;
    for (const QString& c : chosen) {
        const std::string p = std_string(c);
        // Paths are compared as exact text. Since accepted ones join files_ at once, this also
        // catches a repeat within the same choice.
        if (std::find(files_.begin(), files_.end(), p) != files_.end()) continue;
        files_.push_back(p);
        added = true;
    }
    // Redrawing drops the selection, so a cancelled dialog or a choice of known files leaves the
    // list untouched.
    if (added) redraw_list();
}

void BatchWindow::remove_selected() {
    std::vector<int> rows;
    for (const auto& idx : list_->selectionModel()->selectedRows()) rows.push_back(idx.row());
    if (rows.empty()) return;
    // Highest row first, because each erase shifts the rows after it. With rows 1 and 3 selected,
    // erasing 3 leaves 1 valid; the other way round, index 3 would by then hold the former row 4.
    std::sort(rows.rbegin(), rows.rend());
    for (int r : rows)
        if (r >= 0 && static_cast<std::size_t>(r) < files_.size()) files_.erase(files_.begin() + r);
    redraw_list();
    if (files_.empty()) {
        main_.state().last_batch_list.clear();
        preview_->show_placeholder(qs(t("batch_no_file")));
    }
}

void BatchWindow::reset() {
    files_.clear();
    main_.state().last_batch_list.clear();
    preview_->show_placeholder(qs(t("batch_no_file")));
    // update_name_preview keeps its old text when there are no files, so the name has to be
    // cleared here.
    name_preview_->clear();
    redraw_list();
}

}  // namespace elvarin
