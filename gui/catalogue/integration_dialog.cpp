/*
 * Collects the settings of an integration run, previews the file names, runs the writer and offers
 * to undo what it did. The constructor loads the settings, works out the starting form and builds
 * the widgets from top to bottom; that order matters, since later parts read the radios and fields
 * made earlier. integrate() turns the fields into a form, has it checked into a plan and runs it
 * on the interface thread, reporting through the status line. A run that returns an id is kept in
 * last_run_, which undo_last_run() consumes.
 */
#include "gui/catalogue/integration_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "gui/widgets/system_choosers.h"
#include "platform/debug_log.h"
#include "gui/widgets/dark_style.h"
#include "app/palette.h"
#include "gui/widgets/screen_fit.h"
#include "gui/widgets/widget_style.h"
#include "catalogue/castrelle_root.h"
#include "gui/catalogue/duplicate_dialog.h"
#include "catalogue/integration_run.h"
#include "catalogue/integration_undo.h"
#include "i18n/messages.h"
#include "platform/settings_file.h"
#include "platform/files.h"

namespace elvarin {

namespace {

constexpr const char* OK_GREEN = "#4cdf80";
constexpr const char* ERR_RED = "#e05050";
// The two arrays and concepts_ share one index: the text typed beside CONCEPT_LABELS[i] is stored
// under CONCEPT_LANGS[i]. Reordering one alone would file a name under the wrong language.
constexpr std::array<const char*, 5> CONCEPT_LANGS{"fr", "en", "es", "it", "de"};
constexpr std::array<const char*, 5> CONCEPT_LABELS{"FR (sans accents) :", "EN :", "ES :", "IT :", "DE :"};

QLabel* label(QWidget* parent, const QString& text, int pt, bool bold, const char* colour) {
    auto* l = new QLabel(text, parent);
    l->setFont(ui_font(pt, bold));
    l->setStyleSheet(QString("color: %1; background: transparent;").arg(colour));
    return l;
}

// Makes an edit about `chars` digits wide. With a digit 7 pixels wide, 24 characters give 24 * 7 +
// 12 = 180 pixels, the 12 leaving room for the padding and border.
QLineEdit* field(QWidget* parent, int chars) {
    auto* e = new QLineEdit(parent);
    e->setFont(ui_font(10));
    e->setFixedWidth(QFontMetrics(e->font()).horizontalAdvance(QLatin1Char('0')) * chars + 12);
    e->setStyleSheet(QString("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 3px; padding: 2px 4px; }")
                         .arg(PANEL2, TEXT, BORDER) + focus_rule("QLineEdit"));
    return e;
}

// The families are tried in order, and the style hint asks for some other fixed-width font when
// none of them is installed.
QFont mono_font(int pt) {
    QFont f("Consolas", pt);
    f.setFamilies({"Consolas", "DejaVu Sans Mono", "Noto Sans Mono"});
    f.setStyleHint(QFont::Monospace);
    return f;
}

}  // namespace

// With five errors and shown at 3, this gives three bulleted lines and then "… et 2 autre(s)". An
// empty list gives an empty string, and a list no longer than `shown` gets no closing line. Each
// text is sanitised first, since it may hold bytes that are not valid UTF-8.
QString integration_error_details(const std::vector<std::string>& errors, std::size_t shown) {
    QStringList lines;
    const std::size_t n = std::min(shown, errors.size());
    for (std::size_t i = 0; i < n; ++i) lines << QString::fromUtf8("• ") + qs(sanitize_utf8(errors[i]));
    if (errors.size() > n) lines << QString::fromUtf8("… et %1 autre(s)").arg(errors.size() - n);
    return lines.join('\n');
}

IntegrationDialog::IntegrationDialog(std::vector<IconRecord> records, const Services& services, QWidget* parent)
    : QDialog(parent), records_(std::move(records)), services_(services) {
    // settings_ and admin_ come first because the starting form is computed from both, and mode()
    // relies on admin_ while the widgets are built.
    settings_ = load_settings();
    admin_ = is_admin_machine();
    // The root search visits the drive roots and their sub-folders on this
    // thread, once, before the dialog shows.
    std::vector<std::string> root_notes;
    const IntegrationForm initial = initial_integration_form(settings_, admin_, &root_notes);

    // The dialog deletes itself once closed, so a pointer to it, such as the one
    // open_integration_dialog() returns, must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(qs(t("integ_win_title")));
    setWindowModality(Qt::ApplicationModal);
    setObjectName("integration");
    setStyleSheet(QString("QDialog#integration { background: %1; }"
                          "QRadioButton { color: %2; background: transparent; spacing: 6px; }"
                          "QRadioButton::indicator { width: 14px; height: 14px; border-radius: 7px;"
                          " border: 1px solid %3; background: %4; }"
                          "QRadioButton::indicator:checked { background: %5; border-color: %5; }")
                      .arg(BG, TEXT, BORDER, PANEL2, CYAN));

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(20, 16, 20, 14);
    lay->setSpacing(8);

    header_ = label(this, qs(t("integ_header", {{"n", records_.size()}})), 11, true, TEXT);
    lay->addWidget(header_);

    build_mode_row(lay, initial);
    build_admin_block(lay, initial);
    build_preview_and_result(lay);
    build_buttons(lay);
    // Needs category_ and preview_, so it can only run once the admin block and the preview box
    // are built.
    rebuild_preview();
    // Catalogues the search passed over (another user could have put them
    // there), or a saved root that fails the same check.
    if (!root_notes.empty()) {
        // The notes wait until here because set_status() writes to status_, which
        // build_preview_and_result() creates.
        QStringList notes;
        for (const std::string& note : root_notes) notes << qs(note);
        set_status(notes.join('\n'), ORANGE);
    }
    // Keeps the window at its layout's size hint, so it grows and shrinks by itself when the admin
    // block, the error texts or the undo button are shown or hidden.
    lay->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    fit_to_screen(this, size());
}

void IntegrationDialog::build_mode_row(QVBoxLayout* lay, const IntegrationForm& initial) {
    // The mode choice on administrator machines, a plain line elsewhere.
    if (admin_) {
        auto* row = new QHBoxLayout();
        row->addWidget(label(this, qs(t("integ_mode_label")), 10, false, LABEL));
        admin_radio_ = new QRadioButton(qs(t("integ_mode_admin")), this);
        user_radio_ = new QRadioButton(qs(t("integ_mode_user")), this);
        for (auto* r : {admin_radio_, user_radio_}) {
            r->setFont(ui_font(10));
            row->addWidget(r);
        }
        // The group makes the two radios exclusive, which mode() depends on: it looks at
        // user_radio_ alone.
        auto* group = new QButtonGroup(this);
        group->addButton(admin_radio_);
        group->addButton(user_radio_);
        (initial.mode == IntegrationMode::user ? user_radio_ : admin_radio_)->setChecked(true);
        row->addStretch(1);
        lay->addLayout(row);
        // Connected after the starting choice is set, because on_mode_changed() uses admin_block_
        // and preview_, which are still null here. One radio is enough: in an exclusive pair,
        // either choice toggles this one.
        connect(admin_radio_, &QRadioButton::toggled, this, [this](bool) { on_mode_changed(); });
    } else {
        // The radios stay null on this branch, so code that touches them has to test admin_ first,
        // as mode() and set_mode() do.
        user_only_ = label(this, qs(t("integ_user_only")), 10, false, LABEL);
        lay->addWidget(user_only_);
    }
}

// Built on every machine and only hidden in user mode, since rebuild_preview() and integrate()
// read these fields whatever the mode. Must follow build_mode_row(), because the last line asks
// mode().
void IntegrationDialog::build_admin_block(QVBoxLayout* lay, const IntegrationForm& initial) {
    // Root, pack, category and concept names of the official library.
    admin_block_ = new QWidget(this);
    auto* grid = new QGridLayout(admin_block_);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // The label goes in at row r and the field beside it advances r, so both land on the same grid
    // row.
    int r = 0;
    grid->addWidget(label(admin_block_, qs(t("integ_root_folder")), 10, false, LABEL), r, 0);
    auto* root_row = new QHBoxLayout();
    root_ = new QLineEdit(qs(initial.root), admin_block_);
    // The path changes only through browse_root(), which also checks the chosen folder and reports
    // a warning.
    root_->setReadOnly(true);
    root_->setFont(ui_font(9));
    root_->setMinimumWidth(300);
    root_->setStyleSheet(QString("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 3px; padding: 2px 4px; }")
                             .arg(PANEL, CYAN, BORDER) + focus_rule("QLineEdit"));
    root_row->addWidget(root_, 1);
    auto* browse = new QPushButton(qs(t("integ_browse")), admin_block_);
    browse->setFont(ui_font(9));
    browse->setCursor(Qt::PointingHandCursor);
    connect(browse, &QPushButton::clicked, this, [this] { browse_root(); });
    root_row->addWidget(browse);
    grid->addLayout(root_row, r++, 1);

    grid->addWidget(label(admin_block_, qs(t("integ_pack_name")), 10, false, LABEL), r, 0);
    pack_ = field(admin_block_, 24);
    pack_->setText(qs(initial.pack_name));
    grid->addWidget(pack_, r++, 1, Qt::AlignLeft);

    grid->addWidget(label(admin_block_, qs(t("integ_category")), 10, false, LABEL), r, 0);
    category_ = field(admin_block_, 24);
    category_->setText(qs(initial.category));
    grid->addWidget(category_, r++, 1, Qt::AlignLeft);
    // Connected after the starting text is set: rebuild_preview() writes to preview_, which does
    // not exist until the next build step.
    connect(category_, &QLineEdit::textChanged, this, [this] { rebuild_preview(); });

    auto* i18n_title = label(admin_block_, qs(t("integ_i18n_title")), 9, false, CYAN);
    grid->addWidget(i18n_title, r++, 0, 1, 2);
    for (std::size_t i = 0; i < concepts_.size(); ++i) {
        grid->addWidget(label(admin_block_, qs(CONCEPT_LABELS[i]), 10, false, LABEL), r, 0);
        concepts_[i] = field(admin_block_, 28);
        grid->addWidget(concepts_[i], r++, 1, Qt::AlignLeft);
    }
    lay->addWidget(admin_block_);
    admin_block_->setVisible(mode() == IntegrationMode::admin);
}

void IntegrationDialog::build_preview_and_result(QVBoxLayout* lay) {
    // The final file names, then the result line, its errors and the undo.
    lay->addWidget(label(this, qs(t("integ_preview_title")), 9, true, LABEL));
    preview_ = new QPlainTextEdit(this);
    preview_->setReadOnly(true);
    preview_->setLineWrapMode(QPlainTextEdit::NoWrap);
    preview_->setFont(mono_font(9));
    preview_->setStyleSheet(QString("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; }").arg(PANEL, LABEL, BORDER) + focus_rule("QPlainTextEdit"));
    // The box is one to six lines high: no records still give one line, four give four, and twenty
    // give six with the rest reached by scrolling.
    const int lines = std::clamp(static_cast<int>(records_.size()), 1, 6);
    preview_->setFixedHeight(QFontMetrics(preview_->font()).lineSpacing() * lines + 14);
    preview_->setMinimumWidth(440);
    lay->addWidget(preview_);

    status_ = label(this, QString(), 9, false, TEXT);
    status_->setWordWrap(true);
    lay->addWidget(status_);
    errors_ = label(this, QString(), 9, false, ERR_RED);
    errors_->setWordWrap(true);
    // Lets the user select and copy an error text.
    errors_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errors_->setMaximumWidth(520);
    errors_->hide();
    lay->addWidget(errors_);
    undo_btn_ = make_flat_button(this, qs(t("integ_undo")), TEXT, PANEL2, false, 26, 12);
    connect(undo_btn_, &QPushButton::clicked, this, [this] { undo_last_run(); });
    // The button appears only when integrate() has a run to take back.
    undo_btn_->hide();
    lay->addWidget(undo_btn_, 0, Qt::AlignLeft);
}

void IntegrationDialog::build_buttons(QVBoxLayout* lay) {
    auto* buttons = new QHBoxLayout();
    cancel_btn_ = new QPushButton(qs(t("common_cancel")), this);
    cancel_btn_->setFont(ui_font(10));
    cancel_btn_->setCursor(Qt::PointingHandCursor);
    cancel_btn_->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: none; border-radius: 4px; padding: 6px 14px; }"
                                       "QPushButton:hover { background: %3; }")
                                   .arg(PANEL2, LABEL, BORDER) + focus_rule("QPushButton"));
    // Cancel only closes the dialog; it does not undo a run already made.
    connect(cancel_btn_, &QPushButton::clicked, this, &QDialog::reject);
    integrate_btn_ = new QPushButton(qs(t("integ_btn_integrate")), this);
    integrate_btn_->setFont(ui_font(10, true));
    integrate_btn_->setCursor(Qt::PointingHandCursor);
    integrate_btn_->setStyleSheet(QString("QPushButton { background: %1; color: white; border: none; border-radius: 4px; padding: 6px 18px; }"
                                          "QPushButton:hover { background: %2; }")
                                      .arg(ORANGE, ORANGE_H) + focus_rule("QPushButton"));
    connect(integrate_btn_, &QPushButton::clicked, this, [this] { integrate(); });
    buttons->addWidget(cancel_btn_);
    buttons->addStretch(1);
    buttons->addWidget(integrate_btn_);
    lay->addLayout(buttons);
}

// On a machine without administrator rights the radios are null, so admin_ is tested before they
// are touched.
IntegrationMode IntegrationDialog::mode() const {
    if (!admin_) return IntegrationMode::user;
    return user_radio_->isChecked() ? IntegrationMode::user : IntegrationMode::admin;
}

// Checking the other radio fires toggled, so on_mode_changed() updates the block and the preview.
// Asking for the current mode changes nothing, and without administrator rights the call is
// ignored.
void IntegrationDialog::set_mode(IntegrationMode m) {
    if (!admin_) return;
    (m == IntegrationMode::user ? user_radio_ : admin_radio_)->setChecked(true);
}

void IntegrationDialog::on_mode_changed() {
    admin_block_->setVisible(mode() == IntegrationMode::admin);
    rebuild_preview();
}

void IntegrationDialog::rebuild_preview() {
    QStringList lines;
    try {
        // The names are gathered before the box is touched, so an exception part way replaces the
        // whole list with its message instead of leaving half of it.
        for (const auto& name : integration_preview_names(records_, std_string(category_->text()))) lines << qs(name);
    } catch (const std::exception& e) {
        // A category that cannot form an id (a separator, "..") says why here
        // rather than at the run.
        lines = {QString::fromUtf8("⚠ ") + qs(sanitize_utf8(e.what()))};
    }
    preview_->setPlainText(lines.join('\n'));
}

QString IntegrationDialog::preview_text() const { return preview_->toPlainText(); }
QString IntegrationDialog::status_text() const { return status_->text(); }
QString IntegrationDialog::error_details() const { return errors_->text(); }

void IntegrationDialog::set_status(const QString& text, const QString& colour) {
    // Kept beside the style sheet so that status_colour() can return it without parsing the style
    // back.
    status_colour_ = colour;
    status_->setText(text);
    status_->setStyleSheet(QString("color: %1; background: transparent;").arg(colour));
}

void IntegrationDialog::browse_root() {
    auto folder = services_.choosers->folder(this, qs(t("integ_root_dialog_title")), root_->text());
    // No folder means that the chooser was dismissed; the root and the status line stay as they
    // were.
    if (!folder) return;
    root_->setText(*folder);
    // The chosen folder is used as chosen; the user is told when it fails the trust check.
    const auto warning = given_root_warning(std_string(*folder));
    // A folder without a warning clears the line, so a warning about an earlier choice does not
    // linger.
    set_status(warning ? qs(*warning) : QString(), warning ? ORANGE : TEXT);
}

// Runs from form to result in one call and emits run_finished() on each way out: a refused form,
// an exception or a completed run. Errors listed in the result are not exceptions; such a run
// still counts as completed, is remembered and may be undone.
void IntegrationDialog::integrate() {
    errors_->clear();
    errors_->hide();
    undo_btn_->hide();
    // The previous run is forgotten before the new form is checked, so pressing Integrate gives up
    // the earlier undo even when the form is then refused.
    last_run_.reset();
    IntegrationForm form;
    form.mode = mode();
    form.root = std_string(root_->text());
    form.pack_name = std_string(pack_->text());
    form.category = std_string(category_->text());
    for (std::size_t i = 0; i < concepts_.size(); ++i) form.concept_fields[CONCEPT_LANGS[i]] = std_string(concepts_[i]->text());

    // The check yields either a plan or the key of the message that explains the refusal.
    const IntegrationCheck check = check_integration_form(form, admin_);
    if (!check.plan) {
        set_status(qs(t(check.error_key)), ORANGE);
        emit run_finished();
        return;
    }
    // A reference into `check`, which must therefore outlive the run and the uses of the plan
    // below it.
    const IntegrationPlan& plan = *check.plan;
    set_status(qs(t("integ_in_progress")), CYAN);
    repaint();  // the run blocks the interface; show that it started

    // Each run has its own answer: asked at most once, then applied by the writer.
    ConflictCallback on_conflict = [this](const std::string& fname) {
        // A handler supplied through services_ takes precedence; without one the dialog of this
        // folder is shown.
        return services_.ask_duplicate ? services_.ask_duplicate(this, fname) : ask_duplicate(this, fname);
    };
    IntegrationResult result;
    try {
        // The run blocks the interface while another program holds the library: say why.
        const LockWaitCallback waiting = [this](const std::optional<long>& holder) {
            set_status(holder ? qs(t("integ_waiting_lock", {{"pid", std::to_string(*holder)}}))
                              : qs(t("integ_waiting_lock_unknown")),
                       ORANGE);
            repaint();
        };
        // Blocks until the writer is done. If it throws, nothing is remembered in the settings and
        // no undo is offered.
        result = run_integration(records_, plan, on_conflict, nullptr, waiting);
    } catch (const std::exception& e) {
        set_status(qs(t("integ_error", {{"e", sanitize_utf8(e.what())}})), ERR_RED);
        emit run_finished();
        return;
    }
    // The first call updates the copy this dialog loaded at the start; the second makes the same
    // change through update_settings(), on the object it passes in.
    remember_integration_run(settings_, plan);
    update_settings([&plan](ojson& s) { remember_integration_run(s, plan); });

    // The message is built in parts: three icons integrated and one skipped give the result text
    // plus the skipped text. Skipped files alone leave the line green; only errors turn it red.
    std::string text = t("integ_result", {{"ok", result.integrated}});
    if (!result.skipped.empty()) text += t("integ_result_skipped", {{"n", result.skipped.size()}});
    if (!result.errors.empty()) text += t("integ_result_errors", {{"n", result.errors.size()}});
    set_status(qs(text), result.errors.empty() ? OK_GREEN : ERR_RED);
    // Most users run without the debug log: the texts themselves belong here.
    if (!result.errors.empty()) {
        errors_->setText(integration_error_details(result.errors));
        errors_->show();
    }
    // Without a run id there is nothing to hand to undo_integration(), so the button stays hidden.
    // The journal place is taken from the plan now, since the fields may be edited before the
    // undo.
    if (!result.run_id.empty()) {
        last_run_ = MadeRun{journal_place_for(plan), result.run_id};
        undo_btn_->show();
    }
    emit run_finished();
}

// last_run_ is cleared only after undo_integration() returns, so a throw leaves both the run and
// its button in place. Without a run to undo it returns at once and emits nothing.
void IntegrationDialog::undo_last_run() {
    if (!last_run_) return;
    try {
        undo_integration(last_run_->place, last_run_->run_id);
        // Logged before the reset, which destroys the run id.
        dbg("Intégration " + last_run_->run_id + " annulée", "INTEGRATION");
        last_run_.reset();
        undo_btn_->hide();
        errors_->clear();
        errors_->hide();
        set_status(qs(t("integ_undo_done")), OK_GREEN);
    } catch (const std::exception& e) {
        // Refused or failed: the library is as it was, and the button stays for another try.
        set_status(qs(t("integ_undo_error", {{"e", sanitize_utf8(e.what())}})), ERR_RED);
    }
    emit undo_finished();
}

IntegrationDialog* open_integration_dialog(QWidget* parent, const std::vector<IconRecord>& records,
                                           const Services& services) {
    // The caller does not delete the dialog: it frees itself on closing, or goes with `parent` if
    // that is destroyed first.
    auto* dlg = new IntegrationDialog(records, services, parent);
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
    return dlg;
}

}  // namespace elvarin
