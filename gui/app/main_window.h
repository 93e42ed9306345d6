#pragma once
// The main window: header, the two tabs, picture intake, the live animated
// preview loop and its debounced refresh.
//
// Heavy work (loading a picture, generating the 24 frames, rendering the fixed
// preview) runs on the window's worker pool; each job carries a token and only
// the result of the latest request is shown, so slider drags never freeze the
// interface. Widgets and the application state are touched on the interface
// thread only.
#include <QCoreApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/checker.h"
#include "gui/widgets/system_choosers.h"
#include "gui/app/window_services.h"
#include "app/preview_controller.h"
#include "app/preview_jobs.h"

class QTabWidget;
class QVBoxLayout;
class QCloseEvent;
class QPushButton;
class QLabel;

namespace elvarin {

class AnimationsTab;
class FixedTab;
class MainWindow;
struct AnimPreview;

// The keys of the three commands (their tool tips name them).
inline const QKeySequence OPEN_PICTURE_KEYS{Qt::CTRL | Qt::Key_O};
inline const QKeySequence BATCH_KEYS{Qt::CTRL | Qt::Key_B};
inline const QKeySequence CREATE_KEYS{Qt::CTRL | Qt::Key_S};

class MainWindow : public QMainWindow, public BackgroundRunner {
    Q_OBJECT
public:
    explicit MainWindow(Services services = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    AppState& state() { return state_; }
    const AppState& state() const { return state_; }
    Choosers& choosers() { return *services_.choosers; }
    // What this window and every window it opens are wired to.
    const Services& services() const { return services_; }
    AnimationsTab* animations_tab() const { return anim_tab_; }
    FixedTab* fixed_tab() const { return fixed_tab_; }
    QTabWidget* tabs() const { return tabs_; }
    QPushButton* debug_button() const { return debug_btn_; }

    Tab active_tab() const;

    // Picture intake.
    void handle_drop(const QStringList& paths);
    void handle_drop_text(const QString& text);
    void open_file_dialog();
    // Starts loading one picture; `picture_loaded` or `load_failed` follows.
    void load_picture(const QString& path);
    bool load_in_flight() const { return load_token_ != load_done_token_; }

    // The animated preview.
    void show_next_frame();
    void debounced_refresh();
    void refresh_now();
    bool anim_job_in_flight() const { return anim_preview_.busy(); }
    int preview_interval_ms() const;
    bool preview_timer_active() const { return preview_timer_.isActive(); }
    // The frames for the tab's current settings: the preview's when they are
    // current, otherwise generated now (and shown) — the single export needs them.
    const std::vector<Image>& current_frames();

    // Commands of both tabs.
    void batch_process();
    virtual void run_batch_with_paths(const std::vector<std::string>& paths);
    virtual void open_settings_dialog();
    virtual void open_about_dialog();
    virtual void open_debug_console();
    // Schedules the start-up update check (called once by the entry point).
    void schedule_startup_tasks();

    // The "keep white details" switch of both tabs: remembered in the settings
    // file, and the current picture is loaded again the new way.
    void set_keep_white(bool on);

    // Both drop zones and both file-info lines show the same thing.
    void set_drop_zones(const QString& text, const QString& colour);
    void set_file_info(const QString& text);
    void set_anim_status(const QString& text);
    // An export's outcome stays in the status line until the user changes a
    // setting again: refreshes already under way do not overwrite it.
    void set_anim_status_sticky(const QString& text);

    // The window's worker pool, shared by every preview (the batch window's
    // too); the pool is joined when the window goes.
    void run(std::function<void()> work, std::function<void()> deliver) override;

    CheckerCache& checker_cache() { return checker_; }

signals:
    void picture_loaded(const QString& path);
    void load_failed(const QString& message);
    void refresh_ran();            // one per debounced burst
    void anim_preview_ready();     // the latest frames arrived (or their error)
    void preview_ticked();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void build_header(QVBoxLayout* root);
    void set_compact(bool compact);
    void keep_previews_in_view();
    void install_shortcuts();
    // What one animated preview was asked for.
    struct AnimRequest {
        Image source;
        AnimParams params;
        Image board;
        std::uint64_t source_id = 0;
        std::uint64_t seq = 0;  // change_seq_ when asked: an older request never overwrites a sticky status
    };
    struct LoadResult {
        Image image;
        std::string error;
        bool svg_unavailable = false;
    };
    void on_loaded(LoadResult& result, std::uint64_t token, const std::filesystem::path& file, const QString& path);
    void start_anim_job(bool new_picture = false);
    void apply_anim_result(AnimPreview& result, const AnimRequest& request);
    void ensure_preview_running();
    void guarded(const char* what, const std::function<void()>& body);

    AppState state_;
    Services services_;
    CheckerCache checker_;
    QThreadPool pool_;
    QTimer preview_timer_;
    QTimer refresh_timer_;

    QTabWidget* tabs_ = nullptr;
    AnimationsTab* anim_tab_ = nullptr;
    FixedTab* fixed_tab_ = nullptr;
    QPushButton* debug_btn_ = nullptr;

    std::vector<QPixmap> shown_;       // the preview frames over the checkerboard
    std::uint64_t source_id_ = 0;      // bumped by every successful load
    std::uint64_t load_token_ = 0, load_done_token_ = 0;
    std::uint64_t change_seq_ = 0;     // counts setting changes and loads
    std::uint64_t status_lock_seq_ = 0;
    PreviewController<AnimRequest, AnimPreview> anim_preview_;
    // The window's size at which nothing needs to scroll.
    QSize natural_size_;
    QWidget* header_ = nullptr;
    bool compact_ = false;
};

}  // namespace elvarin
