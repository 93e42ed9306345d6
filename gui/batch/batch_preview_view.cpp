/*
 * Shows the selected picture as the batch would render it, either as a still or as a loop. A
 * request clears the view, copies the settings into a snapshot and goes to the background runner;
 * compute works from that request alone, and on_result brings the picture, the frames or an error
 * back to the label. Two timers delay requests while settings are moving, and a third steps
 * through the frames.
 */
#include "gui/batch/batch_preview_view.h"

#include <QCoreApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>

#include "app/load_error_text.h"
#include "app/palette.h"
#include "gui/widgets/widget_style.h"
#include "app/window_measures.h"
#include "batch/batch_naming.h"
#include "batch/batch_preview.h"
#include "i18n/messages.h"
#include "platform/files.h"

namespace elvarin {

int BatchPreview::workers_running() { return preview_jobs_in_flight(); }

BatchPreview::BatchPreview(BackgroundRunner& runner, SnapshotFn snapshot, SelectionFn selection, SpeedFn speed,
                           QWidget* parent)
    : QWidget(parent),
      snapshot_(std::move(snapshot)),
      selection_(std::move(selection)),
      speed_(std::move(speed)),
      preview_(
          runner, [](const Request& r) { return compute(r); }, [this](Result& r, const Request&) { on_result(r); },
          [this](std::uint64_t token) { emit result_dropped(token); }) {
    refresh_timer_.setSingleShot(true);
    frame_timer_.setSingleShot(true);
    // Single shot as well: show_next_preview_frame starts it again for each frame, with the
    // interval of that moment.
    anim_timer_.setSingleShot(true);
    refresh_timer_.setInterval(DEBOUNCE_MS);
    frame_timer_.setInterval(DEBOUNCE_MS);
    // The selection is read when the timer fires, not when the setting changed. If nothing is
    // selected by then, no request is made.
    auto request_selected = [this] {
        if (auto p = selected_path()) request_picture(*p);
    };
    connect(&refresh_timer_, &QTimer::timeout, this, request_selected);
    connect(&frame_timer_, &QTimer::timeout, this, request_selected);
    connect(&anim_timer_, &QTimer::timeout, this, [this] { show_next_preview_frame(); });

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(6);
    auto* box = new QFrame(this);
    box->setObjectName("previewbox");
    box->setFixedSize(236, 236);
    box->setStyleSheet("QFrame#previewbox { background: #080a0e; border: none; }");
    auto* box_lay = new QVBoxLayout(box);
    // Margins of 8 on both sides leave 236 - 16 = 220 pixels each way for the image label.
    box_lay->setContentsMargins(8, 8, 8, 8);
    image_ = new QLabel(box);
    image_->setFixedSize(PREV_SZ, PREV_SZ);
    image_->setAlignment(Qt::AlignCenter);
    image_->setWordWrap(true);
    image_->setFont(ui_font(10));
    box_lay->addWidget(image_);
    lay->addWidget(box, 0, Qt::AlignHCenter);

    name_ = new QLabel(this);
    QFont italic = ui_font(9);
    italic.setItalic(true);
    name_->setFont(italic);
    name_->setAlignment(Qt::AlignHCenter);
    name_->setStyleSheet(QString("color: %1; background: transparent;").arg(SUBTEXT));
    name_->setMaximumWidth(236);
    lay->addWidget(name_, 0, Qt::AlignHCenter);

    show_message(qs(t("batch_click_file")));
}

BatchPreview::~BatchPreview() {
    refresh_timer_.stop();
    frame_timer_.stop();
    anim_timer_.stop();
}

void BatchPreview::show_message(const QString& text) {
    // has_image looks at shown_, not at the label, so both must be emptied together.
    shown_ = QPixmap();
    image_->setPixmap(QPixmap());
    image_->setText(text);
    image_->setStyleSheet(QString("color: %1; background: #080a0e;").arg(SUBTEXT));
}

void BatchPreview::show_image(const Image& img) {
    shown_ = to_pixmap(img);
    // A QLabel holds either text or a pixmap, so the text goes first and the pixmap last.
    image_->setText(QString());
    image_->setPixmap(shown_);
}

QString BatchPreview::message() const { return image_->text(); }
bool BatchPreview::has_image() const { return !shown_.isNull(); }
QString BatchPreview::name_line() const { return name_->text(); }

int BatchPreview::animation_interval_ms() const {
    const double speed = speed_ ? speed_() : 80.0;
    // The cast drops the fraction, so 83.9 becomes 83, and MIN_TICK_MS is the floor. Without a
    // speed function the delay starts from 80.
    return std::max(MIN_TICK_MS, static_cast<int>(speed));
}

// Stops the playback only. A request still under way has to be cancelled separately.
void BatchPreview::stop_batch_anim() {
    anim_timer_.stop();
    frames_.clear();
    frame_index_ = 0;
    shown_ = QPixmap();
    image_->setPixmap(QPixmap());
}

void BatchPreview::show_placeholder(const QString& text) {
    // The pending request and both delays are ended before the text is set; otherwise a late
    // picture could replace it.
    preview_.cancel();
    refresh_timer_.stop();
    frame_timer_.stop();
    stop_batch_anim();
    show_message(text);
    name_->clear();
}

void BatchPreview::load_preview(const QString& path) { request_picture(path); }

// Blanks the view at once, then waits. Each call restarts the delay, so a run of changes ends in
// one request, DEBOUNCE_MS after the last.
void BatchPreview::refresh_preview() {
    refresh_timer_.stop();
    preview_.cancel();
    stop_batch_anim();
    refresh_timer_.start();
}

// Unlike refresh_preview, this leaves the current picture in place until the delay has passed.
void BatchPreview::frame_param_refresh() {
    frame_timer_.stop();
    frame_timer_.start();
}

void BatchPreview::immediate_request() {
    if (auto p = selected_path()) request_picture(*p);
}

void BatchPreview::request_picture(const QString& path) {
    stop_batch_anim();
    show_message(qs(t("batch_generating")));
    const std::filesystem::path file = utf8_to_path(std_string(path));
    name_->setText(qs(picture_file_name(file)));
    // The snapshot is taken now, so settings changed later do not affect this rendering.
    preview_.request_latest({file, snapshot_ ? snapshot_() : BatchPreviewSnapshot{}});
}

// Exceptions end up as text in result.error, so a picture that fails to render is reported like
// any other result.
BatchPreview::Result BatchPreview::compute(const Request& request) {
    Result result;
    result.mode = request.snapshot.mode;
    try {
        if (request.snapshot.mode == BatchMode::fixed)
            result.still = render_batch_fixed_preview(request.file, request.snapshot.fixed, request.snapshot.white);
        else
            result.frames = render_batch_anim_preview(request.file, request.snapshot.anim, request.snapshot.white);
    } catch (const std::exception& e) {
        result.error = load_error_text(e);
        // on_result recognises a failure by a non-empty error, so an empty message must be
        // replaced or the failure would pass for a success.
        if (result.error.empty()) result.error = "erreur inconnue";
    } catch (...) {
        result.error = "erreur inconnue";
    }
    return result;
}

void BatchPreview::on_result(Result& r) {
    if (!r.error.empty()) {
        show_message(QString::fromUtf8("⚠ ") + qs(r.error));
        // result_shown is emitted for failures too, so a listener waiting on the token hears about
        // them.
        emit result_shown(preview_.token());
        return;
    }
    if (r.mode == BatchMode::fixed) {
        show_image(r.still);
    } else if (!r.frames.empty()) {
        frames_.clear();
        frames_.reserve(r.frames.size());
        // The conversion waits until here because QPixmap belongs to the GUI thread; compute
        // returns plain images.
        for (const Image& f : r.frames) frames_.push_back(to_pixmap(f));
        frame_index_ = 0;
        show_next_preview_frame();
    }
    emit result_shown(preview_.token());
}

void BatchPreview::show_next_preview_frame() {
    if (frames_.empty()) return;
    shown_ = frames_[frame_index_ % frames_.size()];
    image_->setText(QString());
    image_->setPixmap(shown_);
    // The index wraps: with three frames it runs 0, 1, 2, 0.
    frame_index_ = (frame_index_ + 1) % frames_.size();
    // The speed is read again for each frame, so moving the slider changes the pace without a new
    // rendering.
    anim_timer_.start(animation_interval_ms());
}

}  // namespace elvarin
