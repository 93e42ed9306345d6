/*
 * Runs the batch window from its opening to the start of a run: it copies the main window's
 * settings, lets them be changed beside a live preview, and turns them into a job. Control changes
 * update anim_ or fixed_, then the hooks rename the suffix and ask the preview for a new picture,
 * which reads the settings back through snapshot(). confirm_and_run() checks the job, asks about
 * existing files if needed, closes the window and hands the job to the progress window. An
 * application-wide event filter is held while the window is open, so each way out passes through
 * release_window().
 */
#include "gui/batch/batch_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/app_state.h"
#include "app/palette.h"
#include "app/preferences.h"
#include "batch/batch_naming.h"
#include "batch/batch_precheck.h"
#include "gui/app/main_window.h"
#include "gui/batch/batch_look.h"
#include "gui/batch/batch_preview_view.h"
#include "gui/batch/existing_files_dialog.h"
#include "gui/batch/progress_window.h"
#include "gui/widgets/screen_fit.h"
#include "gui/widgets/widget_style.h"
#include "i18n/messages.h"
#include "platform/debug_log.h"
#include "platform/files.h"
#include "platform/settings_file.h"

namespace elvarin {

// The mode is fixed here from the main window's active tab. The panes must be built before the
// suffix, the list and the name preview are filled, as these write to widgets the panes create.
BatchWindow::BatchWindow(MainWindow& main, const std::vector<std::string>& paths)
    : QDialog(&main), main_(main), mode_(main.active_tab() == Tab::fixed ? BatchMode::fixed : BatchMode::anim), files_(paths) {
    // Lets run_started's pointer argument travel through queued connections and QVariant.
    qRegisterMetaType<ProgressWindow*>();
    // The window deletes itself once closed, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setObjectName("batchwin");
    setStyleSheet(QString("QDialog#batchwin { background: %1; }").arg(BG));
    // Its minimum is its panes': the settings column scrolls both ways, so
    // the window fits a small or scaled screen without cutting anything.
    setSizeGripEnabled(true);

    // The batch settings are a copy taken now; nothing flows back.
    AppState& st = main_.state();
    st.last_batch_list = paths;
    anim_ = batch_anim_from(st.anim.params, st.anim.colour_sync, st.anim.directions, st.anim.variants);
    fixed_ = batch_fixed_from(st.fixed.params);
    fixed_sync_ = false;
    keep_white_on_ = st.keep_white;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(8);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setHandleWidth(4);
    split->setChildrenCollapsible(false);
    split->setStyleSheet(QString("QSplitter::handle { background: %1; }").arg(BG));
    auto* files_pane = new QWidget(split);
    auto* config_pane = new QWidget(split);
    auto* preview_pane = new QFrame(split);
    build_files_pane(files_pane);
    build_config_pane(config_pane);
    build_preview_pane(preview_pane);
    split->addWidget(files_pane);
    split->addWidget(config_pane);
    split->addWidget(preview_pane);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 0);
    // The middle pane gets 1330 - 300 - 280 - 28 = 722. The 28 is what the panes cannot use: two
    // margins of 10 and two splitter handles of 4.
    split->setSizes({300, 1330 - 300 - 280 - 28, 280});
    root->addWidget(split, 1);

    auto* bar = new QHBoxLayout();
    bar->setSpacing(8);
    cancel_btn_ = bar_button(this, qs(t("common_cancel")), LABEL, PANEL2, false);
    reset_btn_ = bar_button(this, qs(t("batch_reset")), LABEL, PANEL2, false);
    run_btn_ = bar_button(this, QString(), "white", ORANGE, true);
    run_btn_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(cancel_btn_, &QPushButton::clicked, this, [this] { cancel(); });
    connect(reset_btn_, &QPushButton::clicked, this, [this] { reset(); });
    connect(run_btn_, &QPushButton::clicked, this, [this] { run_clicked(); });
    bar->addWidget(cancel_btn_);
    bar->addWidget(reset_btn_);
    bar->addWidget(run_btn_, 1);
    root->addLayout(bar);

    suffix_->setText(qs(mode_ == BatchMode::fixed ? automatic_suffix_fixed(fixed_) : automatic_suffix_anim(anim_)));
    redraw_list();
    update_name_preview();

    // No default button: Enter in the prefix or suffix field only ends the typing.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        // Push buttons in a QDialog are auto-default from the start, so this loop must run after
        // the last button has been created.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    fit_to_screen(this, QSize(1330, 820));

    // While the window is open the wheel scrolls its settings, wherever the pointer is.
    qApp->installEventFilter(this);

    if (!files_.empty()) {
        {
            // Selecting the first row would otherwise signal a selection change; the preview is
            // requested by the timer below instead.
            const QSignalBlocker block(list_);
            list_->setCurrentRow(0);
        }
        // Gives the window time to appear before the first preview is computed. With this as
        // context the call is dropped if the window is destroyed first, and the list is tested
        // again because it may have been emptied within the 150 ms.
        QTimer::singleShot(150, this, [this] {
            if (!files_.empty()) preview_->load_preview(qs(files_.front()));
        });
    }
}

// Covers a window destroyed without being closed; after a close this does nothing.
BatchWindow::~BatchWindow() { release_window(); }

void BatchWindow::build_preview_pane(QWidget* pane) {
    pane->setObjectName("previewpane");
    pane->setStyleSheet(QString("QFrame#previewpane { background: %1; border: 1px solid %2; }").arg(SIDE, BORDER));
    auto* lay = new QVBoxLayout(pane);
    lay->setContentsMargins(10, 10, 10, 10);
    lay->setSpacing(8);
    lay->addWidget(plain_label(pane, qs(t("batch_preview_title")), 10, true, TEXT), 0, Qt::AlignHCenter);
    // The preview receives functions rather than values, so it sees the settings, the selection
    // and the speed as they are when it asks.
    preview_ = new BatchPreview(main_, [this] { return snapshot(); },
                                [this]() -> std::optional<QString> {
                                    const auto rows = list_->selectionModel()->selectedRows();
                                    if (rows.size() != 1) return std::nullopt;
                                    const int r = rows.front().row();
                                    // A row without a matching entry in files_ counts as no
                                    // selection: with three files, row 2 gives the last one and
                                    // row 3 gives nothing.
                                    if (r < 0 || static_cast<std::size_t>(r) >= files_.size()) return std::nullopt;
                                    return qs(files_[static_cast<std::size_t>(r)]);
                                },
                                [this] { return anim_.delay; }, pane);
    lay->addWidget(preview_, 0, Qt::AlignHCenter);
    lay->addStretch(1);
}

// Builds the controls of the current mode and leaves the other pointer alone; the methods below
// rely on exactly one of the two being set. The fixed mode has three ways to refresh the preview,
// according to how soon the change should show, while the animated mode sends its changes through
// setting_changed().
void BatchWindow::build_settings(QWidget* section) {
    auto keep_white = [this](QWidget* parent) { return keep_white_check(parent); };
    auto pick = [this](ColourTarget target) { pick_colour(target); };
    if (mode_ == BatchMode::fixed) {
        fixed_settings_ = std::make_unique<BatchFixedSettings>(
            fixed_, fixed_sync_,
            BatchFixedSettings::Hooks{[this] { preview_->frame_param_refresh(); }, [this] { preview_->immediate_request(); },
                                      [this] { preview_->refresh_preview(); }, [this] { rename_automatically(); }, pick,
                                      keep_white});
        fixed_settings_->build(section);
    } else {
        anim_settings_ = std::make_unique<BatchAnimSettings>(
            anim_, BatchAnimSettings::Hooks{[this] { setting_changed(); }, [this] { rename_automatically(); }, pick,
                                            keep_white});
        anim_settings_->build(section);
    }
}

// Returns plain copies, so a worker thread never reads the window's own fields while the user
// changes them.
BatchPreviewSnapshot BatchWindow::snapshot() const {
    BatchPreviewSnapshot s;
    s.mode = mode_;
    s.anim = run_params(anim_);
    s.fixed = fixed_;
    s.white = keep_white_on_ ? WhiteDetail::keep : WhiteDetail::clean;
    return s;
}

// Collects the fields into a job without checking them; that is left to precheck().
BatchJob BatchWindow::current_job() const {
    BatchJob job;
    for (const auto& f : files_) job.pictures.push_back(utf8_to_path(f));
    // An empty folder leaves job.output_folder at its default, unset.
    if (!output_folder_.empty()) job.output_folder = utf8_to_path(output_folder_);
    job.prefix = std_string(prefix_->text());
    job.suffix = std_string(suffix_->text());
    job.mode = mode_;
    job.anim = anim_;
    job.fixed = fixed_;
    // Provisional: confirm_and_run() puts the final policy in once it is known.
    job.policy = OverwritePolicy::overwrite;
    job.white_detail = keep_white_on_ ? WhiteDetail::keep : WhiteDetail::clean;
    job.contact_sheet = contact_sheet_;
    // The main window's Castrelle-size and keep-frames options, read as the run starts.
    job.apng = main_.state().anim.apng_options();
    return job;
}

// Ticking the box changes keep_white_on_ and the stored preference, but not the main window's
// current state.
QCheckBox* BatchWindow::keep_white_check(QWidget* section) {
    // The batch's own copy like its other settings; the choice is remembered
    // for the next start all the same.
    keep_white_ = check_box(section, qs(t("checkbox_keep_white")), &keep_white_on_, false, [this](bool on) {
        write_flag_setting(KEEP_WHITE_KEY, on);
        setting_changed();
    });
    keep_white_->setToolTip(qs(t("tooltip_keep_white")));
    return keep_white_;
}

// Follows a changed setting without losing a typed suffix. In animated mode a suffix starting with
// "_Elvarin_" is taken as automatic and recomputed; "_mine" stays. rename_automatically(), by
// contrast, replaces the text whatever it is.
void BatchWindow::setting_changed() {
    if (mode_ == BatchMode::anim && suffix_->text().startsWith("_Elvarin_"))
        suffix_->setText(qs(automatic_suffix_anim(anim_)));
    preview_->refresh_preview();
}

// Does nothing in fixed mode, where there are no animated settings.
void BatchWindow::on_effect_changed(const QString& display) {
    if (anim_settings_) anim_settings_->on_effect_changed(display);
}

void BatchWindow::on_frame_type_changed(const QString& display) {
    if (fixed_settings_) fixed_settings_->on_frame_type_changed(display);
}

// The else branch does not test its pointer: one of the two settings objects must exist, so this
// may not be called between their reset and the rebuilding of the section. The same holds for the
// four methods that follow.
void BatchWindow::pick_colour(ColourTarget target) {
    if (anim_settings_) anim_settings_->pick_colour(target, this, main_.choosers());
    else fixed_settings_->pick_colour(target, this, main_.choosers());
}

void BatchWindow::toggle_sync() {
    if (anim_settings_) anim_settings_->toggle_sync();
    else fixed_settings_->toggle_sync();
}

const ColourCard& BatchWindow::colours() const {
    return anim_settings_ ? anim_settings_->colours() : fixed_settings_->colours();
}

QCheckBox* BatchWindow::directions_box() const {
    return anim_settings_ ? anim_settings_->directions_box() : fixed_settings_->directions_box();
}

QCheckBox* BatchWindow::variants_box() const {
    return anim_settings_ ? anim_settings_->variants_box() : fixed_settings_->variants_box();
}

void BatchWindow::rename_automatically() {
    suffix_->setText(qs(mode_ == BatchMode::fixed ? automatic_suffix_fixed(fixed_) : automatic_suffix_anim(anim_)));
}

void BatchWindow::cancel() {
    preview_->stop_batch_anim();
    close();
}

void BatchWindow::run_clicked() {
    dbg(">>> Lancer cliqué", "BATCH");
    confirm_and_run();
}

// Starts the run, or returns with the window still open when the list is empty, the names are
// refused or the user cancels. The preview's animation is stopped before the files are checked.
void BatchWindow::confirm_and_run() {
    BatchJob job = current_job();
    if (files_.empty()) {
        dbg(">>> confirm: 0 fichiers, mode=" + std::string(mode_name(mode_)), "BATCH");
        return;
    }
    preview_->stop_batch_anim();
    const PrecheckResult check = precheck(job, plan_batch(job));
    for (const auto& line : confirmation_debug_lines(job, check)) dbg(line, "BATCH");
    if (check.affix_error) {
        // A prefix or suffix that would write outside the output folder: say
        // so where the names are shown, and run nothing.
        name_preview_->setStyleSheet(QString("color: %1; background: transparent;").arg(ERR_RED));
        name_preview_->setText(QString::fromUtf8("  ⚠ ") + qs(*check.affix_error));
        return;
    }
    // Holds when no planned file exists yet, as there is then nothing to ask.
    OverwritePolicy policy = OverwritePolicy::overwrite;
    if (check.needs_policy()) {
        // The question runs its own event loop, during which this window can be closed and
        // deleted. The guard must be tested before any member is touched again.
        QPointer<BatchWindow> self(this);
        const auto& ask = main_.services().ask_existing_files;
        // A service, when set, answers in place of the dialog.
        policy = ask ? ask(this, check.existing_names()) : ask_existing_files(this, check.existing_names());
        if (!self) return;  // the window went away during the question
        dbg(policy_debug_line(policy), "BATCH");
        // closing_ catches a window that was closed during the question but not yet deleted; it
        // must neither start a run nor be brought back to the front.
        if (policy == OverwritePolicy::cancel || closing_) {
            if (!closing_) activateWindow();
            return;
        }
    }
    job.policy = policy;
    if (mode_ == BatchMode::fixed) dbg(run_fixed_debug_line(job), "BATCH");
    // Taken before closing, so that starting the run does not depend on this window's members.
    MainWindow* main = &main_;
    // The event filter must go before the progress window appears, or its wheel events would still
    // be swallowed here.
    release_window();
    // Deletion after a close is deferred to the event loop, so the signal below can still be
    // emitted from this object.
    close();
    ProgressWindow* progress = start_batch_run(std::move(job), main);
    emit run_started(progress);
}

// Ends what the window does outside itself: the application-wide filter and the preview's
// animation. The flag makes repeated calls harmless, since a normal run calls it directly, then
// from closeEvent(), then from the destructor.
void BatchWindow::release_window() {
    if (released_) return;
    released_ = true;
    qApp->removeEventFilter(this);
    if (preview_) preview_->stop_batch_anim();
}

void BatchWindow::closeEvent(QCloseEvent* e) {
    // Set first, so that confirm_and_run(), if it is waiting on its question, finds it on return.
    closing_ = true;
    release_window();
    QDialog::closeEvent(e);
}

// Sees the events of the whole application, so each case has to be narrow. Delete removes pictures
// only when the key goes to the list; in a text field it keeps its usual meaning.
bool BatchWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            remove_selected();
            return true;
        }
    }
    if (event->type() == QEvent::Wheel && !released_ && scroll_) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // One notch is 120: -240 gives -2 and moves the bar two steps down, while 60 from a fine
        // touchpad gives 0 and moves nothing. The bar itself keeps the value within its range.
        const int units = wheel->angleDelta().y() / 120;  // truncated toward zero
        QScrollBar* bar = scroll_->verticalScrollBar();
        bar->setValue(bar->value() - units * bar->singleStep());
        // Consumed even when nothing moved, so that a combo box or number field under the pointer
        // does not change its value.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The returned window belongs to the main window and deletes itself on closing, so the pointer
// must not be kept beyond that without a guard.
BatchWindow* open_batch_with_paths(MainWindow& main, const std::vector<std::string>& paths) {
    dbg("Fenêtre de lot : " + std::to_string(paths.size()) + " image(s)", "BATCH");
    auto* win = new BatchWindow(main, paths);
    win->show();
    win->raise();
    win->activateWindow();
    return win;
}

}  // namespace elvarin
