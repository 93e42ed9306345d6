/*
 * Ties the two tabs together and carries a picture from the chosen file to the moving preview. A
 * single path goes to load_picture, which reads it on the pool; on_loaded then stores it on the
 * interface thread and asks for frames, which apply_anim_result hands to the timer loop in
 * show_next_frame. Several paths go to the batch instead. Late results are sorted out by three
 * counters: load_token_ for loads, source_id_ for the picture and change_seq_ for settings.
 * Shortcuts, header buttons and timer work run through guarded, which turns an exception into a
 * status line, and functions set in services_ take the place of the built-in dialogs.
 */
#include "gui/app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QFontMetrics>
#include <algorithm>
#include <exception>

#include "gui/animated/animations_tab.h"
#include "gui/app/about_dialog.h"
#include "gui/widgets/dark_style.h"
#include "gui/app/debug_console_window.h"
#include "app/window_measures.h"
#include "platform/debug_log.h"
#include "app/drop_paths.h"
#include "gui/widgets/drop_zone.h"
#include "app/load_error_text.h"
#include "app/window_fit.h"
#include "app/palette.h"
#include "app/preferences.h"
#include "app/preview_jobs.h"
#include "gui/widgets/preview_panel.h"
#include "gui/widgets/screen_fit.h"
#include "gui/app/settings_dialog.h"
#include "gui/widgets/widget_style.h"
#include "gui/fixed/fixed_tab.h"
#include "i18n/messages.h"
#include "imaging/picture_intake.h"
#include "platform/files.h"
#include "gui/update/update_window.h"

namespace elvarin {

namespace {

// The frame generator does not read the delay, so a speed change leaves the
// preview frames current.
bool same_frames(const AnimParams& a, const AnimParams& b) {
    // Works on copies with the delay levelled out and leaves the rest to the full comparison.
    // Settings that differ only in delay, say 50 and 80, count as the same frames.
    AnimParams x = a, y = b;
    x.delay = y.delay = 0;
    return x == y;
}

// The order of the arg calls matters: the first fills %1 to %6, then each single call fills the
// lowest marker left, so tab_padding goes to %7 and selected_tab_padding to %8.
QString tab_style_sheet(const ChromeMeasures& m) {
    return QString("QTabWidget::pane { border: none; background: %1; margin: 0; padding: 0; }"
                   "QTabWidget::tab-bar { left: 0; }"
                   "QTabBar { background: %1; }"
                   "QTabBar::tab { background: %2; color: %3; border: none; margin: 0;"
                   " padding: %7px 18px; }"
                   "QTabBar::tab:selected { background: %4; color: %5; padding: %8px 18px; }"
                   "QTabBar::tab:!selected:hover { background: %2; color: %6; }")
        .arg(BG, PANEL2, LABEL, PANEL, CYAN, TEXT)
        .arg(m.tab_padding)
        .arg(m.selected_tab_padding);
}

// With w = 90, a text 60 pixels wide keeps the button at 90, while one of 100 pixels widens it to
// 116.
QPushButton* header_button(QWidget* parent, const QString& text, int w) {
    auto* b = new QPushButton(text, parent);
    // At least w, wider when the translation needs it.
    b->setFixedSize(std::max(w, QFontMetrics(ui_font(9)).horizontalAdvance(text) + 16), 28);
    b->setFont(ui_font(9));
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: none; border-radius: 4px; padding: 0; }"
                             "QPushButton:hover { background: %3; }")
                         .arg(PANEL2, SUBTEXT, PANEL) +
                     focus_rule("QPushButton"));
    return b;
}

}  // namespace

// The computing function given to anim_preview_ works from the request alone and touches no window
// state; only the second one, through apply_anim_result, changes the window. The order of the body
// matters too: the header and both tabs must exist before the sizes are measured and before
// install_shortcuts reads the tabs' buttons.
MainWindow::MainWindow(Services services, QWidget* parent)
    : QMainWindow(parent),
      services_(std::move(services)),
      anim_preview_(
          *this, [](const AnimRequest& r) { return compute_anim_preview(r.source, r.params, r.board); },
          [this](AnimPreview& result, const AnimRequest& request) {
              guarded("frames", [&] { apply_anim_result(result, request); });
          }) {
    // One job per kind is ever in flight (load, frames, fixed render); the
    // frame generator spreads its own work over the cores.
    pool_.setMaxThreadCount(3);
    setWindowTitle(qs(WINDOW_TITLE));
    setAcceptDrops(false);
    setObjectName("mainwindow");
    setStyleSheet(QString("QMainWindow#mainwindow { background: %1; }").arg(BG));
    // Read before the tabs are built, so state_ holds the stored choice while they are
    // constructed.
    state_.keep_white = read_flag_setting(KEEP_WHITE_KEY);

    auto* central = new QWidget(this);
    central->setObjectName("central");
    central->setStyleSheet(QString("QWidget#central { background: %1; }").arg(BG));
    auto* root = new QVBoxLayout(central);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    build_header(root);

    tabs_ = new QTabWidget(central);
    tabs_->setDocumentMode(true);
    tabs_->tabBar()->setFont(ui_font(10, true));
    tabs_->tabBar()->setDrawBase(false);
    tabs_->tabBar()->setExpanding(false);
    tabs_->setStyleSheet(tab_style_sheet(ROOMY_CHROME));
    root->addWidget(tabs_, 1);
    setCentralWidget(central);

    // The first catalogue lookup above settled the interface language.
    anim_tab_ = new AnimationsTab(*this, tabs_);
    tabs_->addTab(anim_tab_, qs(t("tab_animations")));
    fixed_tab_ = new FixedTab(*this, tabs_);
    // The position counts: active_tab takes index 1 for the fixed tab and anything else for the
    // animations.
    tabs_->addTab(fixed_tab_, qs(t("tab_fixed")));
    tabs_->setCurrentIndex(0);
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { keep_previews_in_view(); });

    // As tall as the screen leaves room for, frame included; below the size at
    // which nothing needs to scroll, the columns scroll and the buttons and
    // status lines stay in view.
    natural_size_ = minimumSizeHint();
    // natural_size_ has to be measured before this point, because resizeEvent compares the window
    // with the size it needs when nothing scrolls.
    allow_tab_scrolling(anim_tab_);
    allow_tab_scrolling(fixed_tab_);
    setMinimumSize(natural_size_);
    // The height asked for is larger than a screen on purpose, which leaves the screen's free area
    // as the limit.
    fit_to_screen(this, QSize(MAIN_WINDOW_WIDTH, QWIDGETSIZE_MAX), true);

    // Single shot, because show_next_frame starts it again at each step with the delay in force at
    // that moment.
    preview_timer_.setSingleShot(true);
    connect(&preview_timer_, &QTimer::timeout, this, [this] { show_next_frame(); });
    refresh_timer_.setSingleShot(true);
    connect(&refresh_timer_, &QTimer::timeout, this, [this] { refresh_now(); });

    install_shortcuts();

    if (debug_mode()) {
        auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
        f12->setContext(Qt::WindowShortcut);
        connect(f12, &QShortcut::activated, this, [this] { guarded("F12", [this] { open_debug_console(); }); });
    }
}

MainWindow::~MainWindow() {
    preview_timer_.stop();
    refresh_timer_.stop();
    // Results of jobs still running are posted to a window that is going away;
    // waiting here lets them land before the window's events are discarded.
    pool_.clear();
    // Jobs that had not begun were dropped by clear, so only those already running are waited for.
    pool_.waitForDone();
}

// Needs both tabs, since it reads their buttons for the tool tips. Each action runs through
// guarded, so a failing shortcut ends in a status line.
void MainWindow::install_shortcuts() {
    auto add = [this](const QKeySequence& keys, std::function<void()> action) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, action] { guarded("shortcut", action); });
    };
    add(OPEN_PICTURE_KEYS, [this] { open_file_dialog(); });
    add(BATCH_KEYS, [this] { batch_process(); });
    // The tab is looked up when the keys are pressed, so one shortcut serves whichever tab is in
    // front.
    add(CREATE_KEYS, [this] {
        if (active_tab() == Tab::fixed) fixed_tab_->create_fixed_png();
        else anim_tab_->create_apng();
    });
    const auto keys_text = [](const QKeySequence& k) { return k.toString(QKeySequence::NativeText); };
    for (QWidget* tab : {static_cast<QWidget*>(anim_tab_), static_cast<QWidget*>(fixed_tab_)}) {
        const bool anim = tab == anim_tab_;
        DropZone* zone = anim ? anim_tab_->drop_zone() : fixed_tab_->drop_zone();
        zone->setToolTip(qs(t("tooltip_open_picture", {{"keys", std_string(keys_text(OPEN_PICTURE_KEYS))}})));
        QPushButton* create = anim ? anim_tab_->create_button() : fixed_tab_->export_button();
        QPushButton* batch = anim ? anim_tab_->batch_button() : fixed_tab_->batch_button();
        // The tool tip is made from the button's own translated text: a caption "  Create " with
        // the keys Ctrl+S would give "Create (Ctrl+S)".
        create->setToolTip(create->text().trimmed() + " (" + keys_text(CREATE_KEYS) + ")");
        batch->setToolTip(batch->text().trimmed() + " (" + keys_text(BATCH_KEYS) + ")");
    }
}

// Expects a layout already set on a widget, because that widget becomes the header's parent.
void MainWindow::build_header(QVBoxLayout* root) {
    auto* header = new QWidget(root->parentWidget());
    // Kept so that set_compact can change the height later.
    header_ = header;
    header->setObjectName("header");
    header->setFixedHeight(ROOMY_CHROME.header_height);
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QString("QWidget#header { background: %1; }").arg(SIDE));
    auto* lay = new QHBoxLayout(header);
    lay->setContentsMargins(16, 0, 4, 0);
    lay->setSpacing(0);

    auto* name = new QLabel("Elvarin", header);
    name->setFont(ui_font(15, true));
    name->setStyleSheet(QString("color: %1; background: transparent;").arg(CYAN));
    lay->addWidget(name);
    lay->addSpacing(10);
    auto* subtitle = new QLabel(qs(t("app_subtitle")), header);
    subtitle->setFont(ui_font(10));
    subtitle->setStyleSheet(QString("color: %1; background: transparent;").arg(SUBTEXT));
    lay->addWidget(subtitle);
    lay->addStretch(1);

    if (debug_mode()) {
        debug_btn_ = new QPushButton(qs(t("btn_debug")), header);
        debug_btn_->setFixedSize(80, 28);
        debug_btn_->setFont(ui_font(9));
        debug_btn_->setCursor(Qt::PointingHandCursor);
        debug_btn_->setStyleSheet(QString("QPushButton { background: #2a1a3a; color: #cc88ff; border: none; border-radius: 4px; }"
                                  "QPushButton:hover { background: #3a2a4a; }") +
                                  focus_rule("QPushButton"));
        connect(debug_btn_, &QPushButton::clicked, this, [this] { guarded("debug", [this] { open_debug_console(); }); });
        lay->addSpacing(8);
        lay->addWidget(debug_btn_);
        lay->addSpacing(8);
    }
    auto* settings = header_button(header, qs(t("settings_menu_label")), 100);
    connect(settings, &QPushButton::clicked, this, [this] { guarded("settings", [this] { open_settings_dialog(); }); });
    lay->addWidget(settings);
    lay->addSpacing(4);
    auto* about = header_button(header, qs(t("btn_about")), 90);
    connect(about, &QPushButton::clicked, this, [this] { guarded("about", [this] { open_about_dialog(); }); });
    lay->addWidget(about);
    lay->addSpacing(4);
    root->addWidget(header);
}

// Also answers animations while tabs_ is still null, so it can be called during construction.
Tab MainWindow::active_tab() const { return tabs_ && tabs_->currentIndex() == 1 ? Tab::fixed : Tab::animations; }

// The barrier between this window's code and Qt's event loop, which exceptions must not reach. The
// message goes to the tab in front, and what names the failed action in the log, as in "load:
// message". Calls may be nested: the innermost one reports the error, and the outer one sees a
// normal return.
void MainWindow::guarded(const char* what, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        const QString line = QString::fromUtf8("⚠  Erreur : ") + QString::fromUtf8(e.what());
        if (active_tab() == Tab::fixed) fixed_tab_->set_status(line);
        else set_anim_status(line);
        dbg(std::string(what) + ": " + e.what(), "ERR");
    } catch (...) {
        const QString line = QString::fromUtf8("⚠  Erreur : ?");
        if (active_tab() == Tab::fixed) fixed_tab_->set_status(line);
        else set_anim_status(line);
    }
}

// ---- intake ----

void MainWindow::handle_drop(const QStringList& paths) {
    guarded("drop", [&] {
        if (paths.isEmpty()) return;
        // One file replaces the current picture; two or more leave it in place and go to the
        // batch.
        if (paths.size() == 1) {
            load_picture(paths.first());
            return;
        }
        set_drop_zones(QString::fromUtf8("  ↻  Batch : ") + QString::number(paths.size()) + " fichier(s)...", CYAN);
        std::vector<std::string> list;
        for (const QString& p : paths) list.push_back(p.toStdString());
        run_batch_with_paths(list);
    });
}

// For drops that arrive as text: parse_drop_paths splits it, and handle_drop then treats the paths
// like any other drop, doing nothing if there are none.
void MainWindow::handle_drop_text(const QString& text) {
    guarded("drop", [&] {
        QStringList paths;
        for (const auto& p : parse_drop_paths(text.toStdString())) paths << qs(p);
        handle_drop(paths);
    });
}

void MainWindow::open_file_dialog() {
    guarded("open", [&] {
        // While a batch list is remembered, opening goes back to that batch instead of showing the
        // file chooser. load_picture clears the list, so after a single picture the chooser
        // appears again.
        if (!state_.last_batch_list.empty()) {
            run_batch_with_paths(state_.last_batch_list);
            return;
        }
        QString dir;
        if (!state_.picture_path.empty()) dir = qs(path_to_utf8(state_.picture_path.parent_path()));
        const QStringList files = choosers().open_files(this, QString::fromUtf8("Ouvrir une image"), dir, picture_filters());
        // Nothing chosen means the chooser was cancelled, and the current picture stays.
        if (files.isEmpty()) return;
        handle_drop(files);
    });
}

// Reads the file on the pool and returns at once. The job works on copies of the path and the
// white setting and never on the window; its outcome travels to the interface thread in a
// LoadResult that both lambdas share.
void MainWindow::load_picture(const QString& path) {
    state_.last_batch_list.clear();
    // Makes this the only load whose result counts. If load 5 starts while 4 is still reading,
    // on_loaded later receives 4, sees that it is not 5 and drops it, whichever finishes first.
    const std::uint64_t token = ++load_token_;
    const std::filesystem::path file = utf8_to_path(path.toStdString());
    const WhiteDetail white = state_.white_detail();
    auto loaded = std::make_shared<LoadResult>();
    run(
        [file, white, loaded] {
            LoadResult& r = *loaded;
            // Failures become text in r.error, because nothing around the pool job would catch an
            // exception.
            try {
                r.image = load_source_image(file, SVG_RENDER_SIZE, white);
                if (r.image.empty()) r.error = "image vide";
            } catch (const SvgUnavailableError& e) {
                r.svg_unavailable = true;
                r.error = load_error_text(e);
            } catch (const std::exception& e) {
                r.error = load_error_text(e);
            } catch (...) {
                r.error = "?";
            }
        },
        [guard = QPointer<MainWindow>(this), token, file, path, loaded] {
            // The delivery is posted to the application object, not to the window, so the window
            // may be gone by the time it runs.
            if (!guard) return;
            MainWindow* self = guard.data();
            self->on_loaded(*loaded, token, file, path);
        });
}

void MainWindow::on_loaded(LoadResult& r, std::uint64_t token, const std::filesystem::path& file, const QString& path) {
    if (token != load_token_) return;
    // Marks the load as finished whether it worked or failed.
    load_done_token_ = token;
    guarded("load", [&] {
        // Returns before state_ is touched, so a failed load keeps the previous picture and its
        // preview.
        if (!r.error.empty()) {
            const QString line =
                r.svg_unavailable ? QString::fromUtf8("  ⚠  SVG non supporté : ") + QString::fromStdString(sanitize_utf8(r.error))
                                  : qs(t("load_error_line", {{"e", sanitize_utf8(r.error)}}));
            set_drop_zones(line, ORANGE);
            emit load_failed(line);
            return;
        }
        state_.picture_path = file;
        state_.source = std::move(r.image);
        // Both counters must rise before start_anim_job copies them into its request. The new
        // source_id_ makes apply_anim_result reject frames of the old picture, and the new
        // change_seq_ lets their status text replace a sticky one.
        ++source_id_;
        ++change_seq_;
        set_drop_zones(QString::fromUtf8("  ✓  ") + qs(path_to_utf8(file.filename())), CYAN);
        set_file_info(qs(file_info_text(file, state_.source.width(), state_.source.height())));
        start_anim_job(true);
        // The fixed tab is the timer's context, so the call is dropped if that tab is destroyed
        // first.
        QTimer::singleShot(FIXED_PREVIEW_DELAY_MS, fixed_tab_, [this] { fixed_tab_->update_preview(); });
        dbg("Image chargée : " + path_to_utf8(file));
        emit picture_loaded(path);
    });
}

// ---- preview ----

int MainWindow::preview_interval_ms() const { return preview_tick_ms(state_.anim.params.delay); }

// One step of the preview loop: shows a frame, moves the index on and starts the timer for the
// next step. The restart stands outside guarded, so an error while drawing one frame does not stop
// the animation.
void MainWindow::show_next_frame() {
    guarded("tick", [&] {
        const std::size_t n = shown_.size();
        if (n > 0) {
            // The frames may have been replaced by a shorter set since the last step. With n = 3,
            // index 2 is shown and the next becomes (2 + 1) % 3 = 0.
            if (state_.frame_index >= n) state_.frame_index = 0;
            anim_tab_->show_preview(shown_[state_.frame_index]);
            state_.frame_index = (state_.frame_index + 1) % n;
        }
        emit preview_ticked();
    });
    // The delay is read at every tick, so a speed change needs no regeneration.
    preview_timer_.start(preview_interval_ms());
}

// Gathers quick changes into one refresh: the first starts the timer, and the others only raise
// change_seq_. Three changes within one wait raise it by 3 and give a single refresh, which reads
// the settings as they are when the timer ends.
void MainWindow::debounced_refresh() {
    ++change_seq_;
    if (state_.refresh_pending) return;
    state_.refresh_pending = true;
    refresh_timer_.start(DEBOUNCE_MS);
}

void MainWindow::refresh_now() {
    // Cleared before the work, so a change made from here on starts a new wait instead of being
    // swallowed.
    state_.refresh_pending = false;
    emit refresh_ran();
    guarded("refresh", [&] {
        if (state_.source.empty()) return;
        start_anim_job();
        ensure_preview_running();
    });
}

// Takes a snapshot of picture, settings and counters, so later changes to state_ do not alter a
// request already made.
void MainWindow::start_anim_job(bool new_picture) {
    if (state_.source.empty()) return;
    AnimRequest r{state_.source, state_.anim.params, checker_.board(PREVIEW_SZ), source_id_, change_seq_};
    // Frames of the previous picture are no longer wanted; frames of earlier
    // settings of this picture still show while the latest are made.
    if (new_picture) anim_preview_.request_latest(std::move(r));
    else anim_preview_.request(std::move(r));
}

void MainWindow::apply_anim_result(AnimPreview& r, const AnimRequest& request) {
    // Frames of a picture that has since been replaced are dropped without touching the status
    // line.
    if (request.source_id != source_id_) return;
    if (!r.error.empty()) {
        set_anim_status(QString::fromUtf8("⚠  Erreur : ") + QString::fromStdString(sanitize_utf8(r.error)));
        emit anim_preview_ready();
        return;
    }
    // Built aside and moved in at the end: if a conversion throws, shown_ keeps the previous
    // frames whole.
    std::vector<QPixmap> shown;
    shown.reserve(r.shown.size());
    for (const Image& img : r.shown) shown.push_back(to_pixmap(img));
    shown_ = std::move(shown);
    state_.preview_frames = std::move(r.frames);
    // The index carries over, so a change of settings does not restart the animation unless the
    // new set is too short for it.
    if (state_.frame_index >= state_.preview_frames.size()) state_.frame_index = 0;
    // Leaves a sticky message in place until something changes. If it was set at change_seq_ 7,
    // frames requested at 7 or before do not overwrite it, while those requested at 8 do.
    if (request.seq > status_lock_seq_) set_anim_status(qs(t("status_preview_updated")));
    ensure_preview_running();
    emit anim_preview_ready();
}

// Starts the loop on the first frames only. Once running, show_next_frame keeps itself going, and
// another call here would only show a frame too early.
void MainWindow::ensure_preview_running() {
    if (state_.preview_running || state_.preview_frames.empty()) return;
    state_.preview_running = true;
    show_next_frame();
}

// Returns frames that match the current settings, computing them on the calling thread when the
// latest ones do not, so it can block for as long as that takes. The reference points into state_
// and the contents change with the next result that is applied. Throws when the frames cannot be
// made, so the caller has to expect an exception.
const std::vector<Image>& MainWindow::current_frames() {
    const AnimRequest* shown_for = anim_preview_.last_request();
    // Three things must hold: the last request was for this picture, its settings differ at most
    // in the delay, and there are frames to return.
    if (shown_for && shown_for->source_id == source_id_ && same_frames(shown_for->params, state_.anim.params) &&
        !state_.preview_frames.empty())
        return state_.preview_frames;
    AnimRequest request{state_.source, state_.anim.params, checker_.board(PREVIEW_SZ), source_id_, change_seq_};
    AnimPreview r = compute_anim_preview(request.source, request.params, request.board);
    if (!r.error.empty()) throw std::runtime_error(r.error);
    // Applied here as a normal result would be, so the preview shows the same frames the caller
    // receives. It must come before the request is moved away below.
    apply_anim_result(r, request);
    // A job still running for older settings must not replace these frames.
    anim_preview_.set_last(std::move(request), AnimPreview{});
    return state_.preview_frames;
}

// Runs work on a pool thread, then queues deliver for the interface thread. An exception thrown by
// work is not caught here, so work has to handle its own. deliver may run after the window is gone
// and must check for that itself. The lambda is mutable so that deliver can be moved out of it.
void MainWindow::run(std::function<void()> work, std::function<void()> deliver) {
    pool_.start([work = std::move(work), deliver = std::move(deliver)]() mutable {
        work();
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(deliver), Qt::QueuedConnection);
    });
}

// ---- commands ----

void MainWindow::batch_process() {
    guarded("batch", [&] {
        QString dir;
        if (!state_.picture_path.empty()) dir = qs(path_to_utf8(state_.picture_path.parent_path()));
        const QStringList files = choosers().open_files(this, QString::fromUtf8("Selectionner les images a traiter"),
                                                        dir, picture_filters());
        if (files.isEmpty()) return;
        std::vector<std::string> list;
        for (const QString& p : files) list.push_back(p.toStdString());
        // Even a single chosen file goes to the batch here, whereas handle_drop would load it as
        // the picture.
        run_batch_with_paths(list);
    });
}

// Hands the paths to the open_batch service when one is set; otherwise it only reports the number
// of files on the tab in front.
void MainWindow::run_batch_with_paths(const std::vector<std::string>& paths) {
    if (services_.open_batch) {
        services_.open_batch(*this, paths);
        return;
    }
    const QString line = QString::fromUtf8("⚠  Fenêtre de lot pas encore disponible (") + QString::number(paths.size()) +
                         " fichier(s))";
    if (active_tab() == Tab::fixed) fixed_tab_->set_status(line);
    else set_anim_status(line);
}

// A service that is set takes over completely; the built-in dialog is the default. The About box
// and the debug console follow the same pattern.
void MainWindow::open_settings_dialog() {
    if (services_.open_settings) services_.open_settings(*this);
    else show_settings_dialog(this, services_.restart);
}

void MainWindow::open_about_dialog() {
    if (services_.open_about) services_.open_about(*this);
    else show_about_dialog(this);
}

void MainWindow::open_debug_console() {
    if (services_.open_debug_console) services_.open_debug_console(*this);
    else show_debug_console(this);
}

void MainWindow::schedule_startup_tasks() {
    // Waits until the window has been up for a moment. With this as context, the check is dropped
    // if the window is destroyed before then.
    QTimer::singleShot(UPDATE_CHECK_DELAY_MS, this, [this] {
        guarded("update", [this] {
            if (services_.startup_update_check) services_.startup_update_check(*this);
            else startup_check_update(this);
        });
    });
}

// Keeps the setting, the boxes on both tabs and the stored preference in step, whichever of them
// the change came from.
void MainWindow::set_keep_white(bool on) {
    guarded("keep_white", [&] {
        // Ends the round trip: state_ is updated before the boxes are set, so if a box reports its
        // change back here, the value is already equal and nothing more happens.
        if (on == state_.keep_white) return;
        state_.keep_white = on;
        anim_tab_->keep_white_box()->setChecked(on);
        fixed_tab_->keep_white_box()->setChecked(on);
        write_flag_setting(KEEP_WHITE_KEY, on);
        // The white setting is applied while the file is being read, so the current picture has to
        // be loaded again for it to take effect.
        if (!state_.picture_path.empty()) load_picture(qs(path_to_utf8(state_.picture_path)));
    });
}

// Both tabs work on the same picture, so their drop zones always get the same message.
void MainWindow::set_drop_zones(const QString& text, const QString& colour) {
    anim_tab_->drop_zone()->set_message(text, colour);
    fixed_tab_->drop_zone()->set_message(text, colour);
}

void MainWindow::set_file_info(const QString& text) {
    anim_tab_->set_file_info(text);
    fixed_tab_->set_file_info(text);
}

void MainWindow::set_anim_status(const QString& text) { anim_tab_->set_status(text); }

// Protects the text from preview results already asked for: only a request made after a further
// change has a higher number and may replace it.
void MainWindow::set_anim_status_sticky(const QString& text) {
    status_lock_seq_ = change_seq_;
    anim_tab_->set_status(text);
}

void MainWindow::resizeEvent(QResizeEvent* e) {
    // Positive when the window is narrower than its natural width: 1100 needed and 1000 given is a
    // shortfall of 100. A wider window gives zero or less.
    const int shortfall = natural_size_.width() - e->size().width();
    fit_card_column_to(anim_tab_, shortfall);
    fit_card_column_to(fixed_tab_, shortfall);
    // Lower than the size at which nothing scrolls: the chrome gives up its
    // spare room, and the picture part scrolls to the preview.
    set_compact(e->size().height() < natural_size_.height());
    QMainWindow::resizeEvent(e);
    // Runs after the events now waiting, so the tabs are laid out at the new size before the
    // scroll position is worked out.
    QTimer::singleShot(0, this, [this] { keep_previews_in_view(); });
}

// Called at every resize but acts only when the state flips, which avoids setting the style sheet
// again for each pixel of a drag. Without a header there is nothing to adapt yet.
void MainWindow::set_compact(bool compact) {
    if (compact == compact_ || !header_) return;
    compact_ = compact;
    const ChromeMeasures& m = compact ? COMPACT_CHROME : ROOMY_CHROME;
    header_->setFixedHeight(m.header_height);
    tabs_->setStyleSheet(tab_style_sheet(m));
    fit_tab_chrome(anim_tab_, m);
    fit_tab_chrome(fixed_tab_, m);
}

void MainWindow::keep_previews_in_view() {
    keep_tab_preview_in_view(anim_tab_);
    keep_tab_preview_in_view(fixed_tab_);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // Stops the preview loop and any waiting refresh, so no new frames are requested for a closed
    // window.
    preview_timer_.stop();
    refresh_timer_.stop();
    // A failure while closing the console is swallowed here, so it cannot keep the main window
    // from closing.
    try {
        if (services_.close_debug_console) services_.close_debug_console(*this);
        else hide_debug_console();
    } catch (...) {
    }
    e->accept();
}

}  // namespace elvarin
