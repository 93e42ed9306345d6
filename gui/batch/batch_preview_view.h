#pragma once
// The preview pane of the batch window: what the batch would make of the
// selected picture, computed on a worker thread per request. Every request
// carries a token; only a result whose token is still the latest is shown.
// The token, the timers and the animation live on the interface thread.
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "animated/anim_params.h"
#include "app/preview_controller.h"
#include "app/window_measures.h"
#include "batch/batch_job.h"
#include "imaging/image.h"

class QLabel;

namespace elvarin {

// The settings a worker receives, copied when the request is issued.
struct BatchPreviewSnapshot {
    BatchMode mode = BatchMode::anim;
    AnimParams anim;          // mode anim: effect colour already resolved
    BatchFixedParams fixed;   // mode fixed
    WhiteDetail white = WhiteDetail::clean;
};

class BatchPreview : public QWidget {
    Q_OBJECT
public:
    using SnapshotFn = std::function<BatchPreviewSnapshot()>;
    // The picture of the only selected row, or nothing (none or several selected).
    using SelectionFn = std::function<std::optional<QString>()>;
    // The batch speed (ms per frame), read at every animation tick.
    using SpeedFn = std::function<double()>;

    BatchPreview(BackgroundRunner& runner, SnapshotFn snapshot, SelectionFn selection, SpeedFn speed, QWidget* parent);
    ~BatchPreview() override;

    // A picture request: whatever was asked before is no longer shown.
    void load_preview(const QString& path);
    // The debounced refresh: the shown image goes at once, the selected
    // picture is requested DEBOUNCE_MS after the last call.
    void refresh_preview();
    // Mode fixed, frame parameters: the icon stays until the timer fires.
    void frame_param_refresh();
    // Mode fixed, after a colour choice: the selected picture at once.
    void immediate_request();
    void stop_batch_anim();
    // Invalidates pending results and shows a message instead of a picture
    // (the name line is cleared): "n files selected", "No file".
    void show_placeholder(const QString& text);

    std::uint64_t token() const { return preview_.token(); }
    QString message() const;      // the box's text; empty while an image shows
    bool has_image() const;
    QString name_line() const;
    std::size_t frame_count() const { return frames_.size(); }
    bool animating() const { return anim_timer_.isActive(); }
    bool refresh_pending() const { return refresh_timer_.isActive() || frame_timer_.isActive(); }
    int animation_interval_ms() const;
    QLabel* box_label() const { return image_; }

    // Workers still computing, in the whole program (tests wait for none).
    static int workers_running();

signals:
    // A current result reached the box (image, frames or failure).
    void result_shown(quint64 token);
    // A late result was thrown away.
    void result_dropped(quint64 token);

private:
    struct Request {
        std::filesystem::path file;
        BatchPreviewSnapshot snapshot;
    };
    struct Result {
        BatchMode mode = BatchMode::anim;
        Image still;
        std::vector<Image> frames;
        std::string error;
    };
    void show_message(const QString& text);
    void show_image(const Image& img);
    void request_picture(const QString& path);
    static Result compute(const Request& request);
    void on_result(Result& r);
    void show_next_preview_frame();
    std::optional<QString> selected_path() const { return selection_ ? selection_() : std::nullopt; }

    SnapshotFn snapshot_;
    SelectionFn selection_;
    SpeedFn speed_;
    QTimer refresh_timer_;
    QTimer frame_timer_;
    QTimer anim_timer_;
    std::vector<QPixmap> frames_;
    std::size_t frame_index_ = 0;
    QPixmap shown_;
    QLabel* image_ = nullptr;
    QLabel* name_ = nullptr;
    PreviewController<Request, Result> preview_;
};

}  // namespace elvarin
