/*
 * Shows a preview of the selected picture, still or animated, without blocking the interface. A
 * request raises token_, takes a snapshot of the settings on the interface thread and starts a
 * detached worker that renders from copies. The worker posts its result back through the
 * application object, and on_result shows it only if its token is still current, so a slow old
 * render can't overwrite a newer request. Animations then run on anim_timer_, which
 * show_next_preview_frame starts again for each frame.
 */
#include "batch/batch_preview_widget.h"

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
#include <thread>

#include "app/palette.h"
#include "app/style_widget.h"
#include "batch/batch_naming.h"
#include "batch/batch_preview.h"
#include "i18n/messages.h"
#include "platform/files.h"

namespace elvarin {

namespace {

// Raised on the interface thread before a worker starts and lowered when its result is delivered,
// or by the worker itself when no application object exists.
std::atomic<int> g_workers{0};

// The QImage only borrows the pixels of img, at 4 bytes a pixel (a row of 10 pixels is 40 bytes),
// so the copy gives the pixmap memory that doesn't depend on img.
QPixmap to_pixmap(const Image& img) {
    const QImage q(img.data(), img.width(), img.height(), img.width() * 4, QImage::Format_RGBA8888);
    return QPixmap::fromImage(q.copy());
}

}  // namespace

int BatchPreview::workers_running() { return g_workers.load(); }

BatchPreview::BatchPreview(SnapshotFn snapshot, SelectionFn selection, SpeedFn speed, QWidget* parent)
    : QWidget(parent), snapshot_(std::move(snapshot)), selection_(std::move(selection)), speed_(std::move(speed)) {
    refresh_timer_.setSingleShot(true);
    frame_timer_.setSingleShot(true);
    anim_timer_.setSingleShot(true);
    refresh_timer_.setInterval(DEBOUNCE_MS);
    frame_timer_.setInterval(DEBOUNCE_MS);
    // refresh_preview has already raised the token, so this load uses the current one as it is.
    connect(&refresh_timer_, &QTimer::timeout, this, [this] {
        if (auto p = selected_path()) load_preview_for_token(*p, token_);
    });
    // Here the token goes up only when the delay ends: until then the running animation and any
    // render under way stay valid.
    connect(&frame_timer_, &QTimer::timeout, this, [this] {
        ++token_;
        if (auto p = selected_path()) load_preview_for_token(*p, token_);
    });
    connect(&anim_timer_, &QTimer::timeout, this, [this] { show_next_preview_frame(); });

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(6);
    auto* box = new QFrame(this);
    box->setObjectName("previewbox");
    box->setFixedSize(236, 236);
    box->setStyleSheet("QFrame#previewbox { background: #080a0e; border: none; }");
    auto* box_lay = new QVBoxLayout(box);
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

// A QLabel holds either text or a pixmap, so the one to be seen is set last; show_image does it
// the other way round.
void BatchPreview::show_message(const QString& text) {
    shown_ = QPixmap();
    image_->setPixmap(QPixmap());
    image_->setText(text);
    image_->setStyleSheet(QString("color: %1; background: #080a0e;").arg(SUBTEXT));
}

void BatchPreview::show_image(const Image& img) {
    shown_ = to_pixmap(img);
    image_->setText(QString());
    image_->setPixmap(shown_);
}

QString BatchPreview::message() const { return image_->text(); }
bool BatchPreview::has_image() const { return !shown_.isNull(); }
QString BatchPreview::name_line() const { return name_->text(); }

// Asked again for each frame, so a speed change takes effect at the next one. Fractions are cut
// (90.7 gives 90) before the lower bound MIN_TICK_MS applies.
int BatchPreview::animation_interval_ms() const {
    const double speed = speed_ ? speed_() : 80.0;
    return std::max(MIN_TICK_MS, static_cast<int>(speed));
}

void BatchPreview::stop_batch_anim() {
    anim_timer_.stop();
    frames_.clear();
    frame_index_ = 0;
    shown_ = QPixmap();
    image_->setPixmap(QPixmap());
}

// Raising the token and stopping both delays keeps a late render or a pending refresh from
// replacing this text.
void BatchPreview::show_placeholder(const QString& text) {
    ++token_;
    refresh_timer_.stop();
    frame_timer_.stop();
    stop_batch_anim();
    show_message(text);
    name_->clear();
}

void BatchPreview::load_preview(const QString& path) {
    ++token_;
    load_preview_for_token(path, token_);
}

// Restarting the delay merges a burst of changes into one load. The token goes up at once, so a
// render in progress is dropped rather than shown during the wait.
void BatchPreview::refresh_preview() {
    refresh_timer_.stop();
    ++token_;
    stop_batch_anim();
    refresh_timer_.start();
}

void BatchPreview::frame_param_refresh() {
    frame_timer_.stop();
    frame_timer_.start();
}

void BatchPreview::immediate_request() {
    ++token_;
    if (auto p = selected_path()) load_preview_for_token(*p, token_);
}

void BatchPreview::load_preview_for_token(const QString& path, std::uint64_t token) {
    stop_batch_anim();
    show_message(qs(t("batch_generating")));
    const std::filesystem::path file = utf8_to_path(std_string(path));
    name_->setText(qs(picture_file_name(file)));
    const BatchPreviewSnapshot snap = snapshot_ ? snapshot_() : BatchPreviewSnapshot{};

    // The worker gets copies only; the guard is made here and only read back
    // on the interface thread, where the result is posted.
    auto guard = std::make_shared<QPointer<BatchPreview>>(this);
    ++g_workers;
    std::thread([guard, file, snap, token] {
        auto result = std::make_shared<Result>();
        result->token = token;
        result->mode = snap.mode;
        // An exception leaving a thread's function would end the program, so it becomes text for
        // on_result.
        try {
            if (snap.mode == BatchMode::fixed) result->still = render_batch_fixed_preview(file, snap.fixed);
            else result->frames = render_batch_anim_preview(file, snap.anim);
        } catch (const std::exception& e) {
            result->error = sanitize_utf8(e.what());
            // on_result takes an empty error for success, so an exception without a message needs
            // a text of its own.
            if (result->error.empty()) result->error = "erreur inconnue";
        } catch (...) {
            result->error = "erreur inconnue";
        }
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [guard, result] {
                    // Lowered before the guard is tested, so the count falls even when the widget
                    // is gone.
                    --g_workers;
                    if (BatchPreview* self = guard->data()) self->on_result(*result);
                },
                Qt::QueuedConnection);
        } else {
            --g_workers;
        }
    }).detach();  // never keeps the program alive at exit
}

void BatchPreview::on_result(Result& r) {
    if (r.token != token_) {
        emit result_dropped(r.token);
        return;
    }
    if (!r.error.empty()) {
        show_message(QString::fromUtf8("⚠ ") + qs(r.error));
        emit result_shown(r.token);
        return;
    }
    if (r.mode == BatchMode::fixed) {
        show_image(r.still);
    } else if (!r.frames.empty()) {
        frames_.clear();
        frames_.reserve(r.frames.size());
        for (const Image& f : r.frames) frames_.push_back(to_pixmap(f));
        frame_index_ = 0;
        show_next_preview_frame();
    }
    emit result_shown(r.token);
}

// With 3 frames the index runs 0, 1, 2, 0. The timer is single-shot, so each call arms the next
// one, and an empty list ends the chain.
void BatchPreview::show_next_preview_frame() {
    if (frames_.empty()) return;
    shown_ = frames_[frame_index_ % frames_.size()];
    image_->setText(QString());
    image_->setPixmap(shown_);
    frame_index_ = (frame_index_ + 1) % frames_.size();
    anim_timer_.start(animation_interval_ms());
}

}  // namespace elvarin
