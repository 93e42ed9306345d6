/*
 * Runs a batch on the interface thread, one picture per callback of a single-shot timer, and shows
 * its counter, log and summary. start writes the opening lines and arms the timer; process_next
 * makes one picture, passes its result to the run totals and the contact sheet, and arms the timer
 * again until the index reaches the total and finish ends the run. Closing the window earlier
 * leads through closeEvent to finish_stopped, which sums up the attempted pictures only. Both
 * endings set ended_, write the contact sheet if the job wants one, emit run_ended and show the
 * summary.
 */
#include "gui/batch/progress_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/debug_log.h"
#include "gui/widgets/dark_style.h"
#include "gui/app/main_window.h"
#include "app/palette.h"
#include "gui/widgets/screen_fit.h"
#include "app/load_error_text.h"
#include "gui/widgets/widget_style.h"
#include "gui/batch/batch_summary_dialog.h"
#include "gui/catalogue/integration_dialog.h"
#include "gui/fixed/fixed_tab.h"
#include "i18n/messages.h"
#include "platform/settings_file.h"
#include "platform/files.h"

namespace elvarin {

namespace {

constexpr const char* TIME_COLOUR = "#3a5060";

const char* level_colour(LogLevel level) {
    switch (level) {
        case LogLevel::step: return CYAN;
        case LogLevel::info: return SUBTEXT;
        case LogLevel::ok: return "#4cdf80";
        case LogLevel::err: return "#e05050";
        case LogLevel::warn: break;
    }
    return TEXT;  // warn has no colour of its own
}

QLabel* text_label(QWidget* parent, int pt, bool bold, const char* colour) {
    auto* l = new QLabel(parent);
    l->setFont(ui_font(pt, bold));
    l->setStyleSheet(QString("color: %1; background: transparent;").arg(colour));
    return l;
}

QPushButton* bottom_button(QWidget* parent, const QString& text, const QString& fg, const QString& bg, bool bold) {
    QPushButton* b = make_flat_button(parent, text, fg, bg, bold, 30, 12);
    // The row widens the window rather than cutting a text.
    b->setMinimumWidth(b->sizeHint().width());
    return b;
}

// The log stays hidden unless the setting is present and is the boolean true. The type is checked
// before get, which would throw on a value of another type. toggle_details changes the window only
// and does not write this setting.
bool show_logs_preference() {
    const ojson settings = load_settings();
    const auto it = settings.find("show_batch_logs");
    return it != settings.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

// Members are built in the order the class declares them, so engine_ has to stay declared before
// run_ and sheet_, which are made from it. The job is moved into the engine, and later code reads
// it through engine_.job(). services_ is kept as a member, so the summary does not need main_ to
// be alive.
ProgressWindow::ProgressWindow(BatchJob job, MainWindow* main, QWidget* parent)
    : QDialog(parent),
      engine_(std::move(job)),
      run_(engine_.total()),
      sheet_(engine_),
      main_(main),
      services_(main ? main->services() : Services{}) {
    // The window deletes itself once it is closed, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(qs(t("batch_win_base_title")));
    setWindowModality(Qt::ApplicationModal);
    setObjectName("progress");
    setStyleSheet(QString("QDialog#progress { background: %1; }").arg(BG));
    setMinimumSize(480, 380);
    // Each picture arms the timer for the next one, so a slow picture cannot make timeouts pile up
    // behind it.
    next_timer_.setSingleShot(true);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(20, 16, 20, 14);
    lay->setSpacing(8);

    auto* head = new QHBoxLayout();
    header_ = text_label(this, 12, true, TEXT);
    header_->setText(qs(t("batch_progress_title")));
    counter_ = text_label(this, 11, false, CYAN);
    counter_->setText("0 / " + QString::number(engine_.total()));
    head->addWidget(header_);
    head->addStretch(1);
    head->addWidget(counter_);
    lay->addLayout(head);

    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(10);
    // With the 20 px margins on both sides, 520 px make up the 560 px width the window asks for at
    // the end of this constructor.
    bar_->setMinimumWidth(520);
    bar_->setStyleSheet(QString("QProgressBar { background: %1; border: none; border-radius: 4px; }"
                                "QProgressBar::chunk { background: %2; border-radius: 4px; }")
                            .arg(PANEL2, CYAN));
    lay->addWidget(bar_);

    auto* status = new QHBoxLayout();
    file_ = text_label(this, 10, false, SUBTEXT);
    time_ = text_label(this, 9, false, SUBTEXT);
    status->addWidget(file_, 1);
    status->addWidget(time_);
    lay->addLayout(status);

    details_ = new QPushButton(this);
    details_->setFlat(true);
    details_->setFont(ui_font(9));
    details_->setCursor(Qt::PointingHandCursor);
    details_->setStyleSheet(QString("QPushButton { color: %1; background: transparent; border: none; text-align: left; padding: 0; }"
                                    "QPushButton:hover { color: %2; }")
                                .arg(SUBTEXT, LABEL) + focus_rule("QPushButton"));
    connect(details_, &QPushButton::clicked, this, [this] { toggle_details(); });
    lay->addWidget(details_, 0, Qt::AlignLeft);

    log_view_ = new QTextEdit(this);
    log_view_->setReadOnly(true);
    log_view_->setLineWrapMode(QTextEdit::WidgetWidth);
    log_view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono("Consolas", 9);
    mono.setFamilies({"Consolas", "DejaVu Sans Mono", "Noto Sans Mono"});
    mono.setStyleHint(QFont::Monospace);
    log_view_->setFont(mono);
    log_view_->setStyleSheet(QString("QTextEdit { background: %1; color: %2; border: 1px solid %3; }").arg(PANEL, TEXT, BORDER) + focus_rule("QTextEdit"));
    lay->addWidget(log_view_, 1);
    column_ = lay;
    // The count before the stretch is added is the index the stretch will get: head, bar, status,
    // details and log take 0 to 4, so it is 5. An item inserted above it would have to move this
    // index too.
    spacer_index_ = lay->count();
    lay->addStretch(0);
    const bool shown = show_logs_preference();
    log_view_->setVisible(shown);
    // With the log hidden, the stretch takes the free height and keeps the rows above together at
    // the top; with the log shown, the log takes it.
    lay->setStretch(spacer_index_, shown ? 0 : 1);
    details_->setText(qs(t(shown ? "batch_hide_details" : "batch_show_details")));

    bottom_ = new QHBoxLayout();
    bottom_->setSpacing(8);
    copy_btn_ = bottom_button(this, qs(t("batch_copy_logs")), LABEL, PANEL2, false);
    connect(copy_btn_, &QPushButton::clicked, this, [this] { copy_logs(); });
    close_btn_ = bottom_button(this, qs(t("batch_close")), LABEL, PANEL2, false);
    // Close stays disabled until finish enables it; before that, Stop is the button that ends the
    // run.
    close_btn_->setEnabled(false);
    connect(close_btn_, &QPushButton::clicked, this, [this] { close(); });
    // Stops after the picture being made, as closing the window does.
    stop_btn_ = bottom_button(this, qs(t("batch_stop")), ORANGE, PANEL2, true);
    stop_btn_->setObjectName("stop");
    connect(stop_btn_, &QPushButton::clicked, this, [this] { stop(); });
    bottom_->addWidget(copy_btn_);
    bottom_->addStretch(1);
    bottom_->addWidget(stop_btn_);
    bottom_->addWidget(close_btn_);
    lay->addLayout(bottom_);
    fit_to_screen(this, QSize(560, 480));
}

ProgressWindow::~ProgressWindow() { next_timer_.stop(); }

void ProgressWindow::toggle_details() {
    const bool show = !log_view_->isVisible();
    log_view_->setVisible(show);
    column_->setStretch(spacer_index_, show ? 0 : 1);
    details_->setText(qs(t(show ? "batch_hide_details" : "batch_show_details")));
}

QString ProgressWindow::log_text() const { return log_view_->toPlainText(); }

void ProgressWindow::copy_logs() { QApplication::clipboard()->setText(log_view_->toPlainText().trimmed()); }

void ProgressWindow::log(const LogLine& line) {
    // A cursor of its own on the document appends the line, so text selected in the view is not
    // replaced by it.
    QTextCursor cursor(log_view_->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat time_fmt;
    time_fmt.setForeground(QColor(TIME_COLOUR));
    cursor.insertText("[" + qs(line.time) + "] ", time_fmt);
    QTextCharFormat text_fmt;
    text_fmt.setForeground(QColor(level_colour(line.level)));
    cursor.insertText(qs(sanitize_utf8(line.text)) + "\n", text_fmt);
    if (QScrollBar* sb = log_view_->verticalScrollBar()) sb->setValue(sb->maximum());
    // The interface thread is busy with the picture: paint now, without
    // handing it any input event that could close the window mid-picture.
    if (isVisible()) repaint();
}

// The connection to the timer is made here, so a second call must return early: otherwise each
// timeout would call process_next twice. The short first delay gives the event loop a chance to
// paint the window before the first picture blocks it.
void ProgressWindow::start() {
    if (started_) return;
    started_ = true;
    for (const auto& l : engine_.start_lines()) log(l);
    connect(&next_timer_, &QTimer::timeout, this, [this] { process_next(next_index_); });
    next_index_ = 0;
    next_timer_.start(FIRST_PICTURE_DELAY_MS);
}

// With 3 pictures, indices 0 to 2 each make one and index 3 ends the run; an empty job therefore
// ends on the first call. Calls after the end, or from inside a picture still being made, do
// nothing.
void ProgressWindow::process_next(std::size_t index) {
    if (ended_ || in_picture_) return;
    if (index >= engine_.total()) {
        finish();
        return;
    }
    in_picture_ = true;
    const auto& pp = engine_.plan().pictures[index];
    // Without an estimate the label keeps its previous text.
    if (auto estimate = run_.time_estimate()) time_->setText(qs(*estimate));
    counter_->setText(qs(run_.counter_text()));
    file_->setText(qs(pp.file_name));
    PictureResult r = engine_.process_picture(index, [this](const LogLine& l) { log(l); });
    // The log keeps the technical text; the summary and the sheet say it in the interface language.
    if (r.fault != ImageFault::other) r.error = load_error_text(r.fault, r.fault_file, r.error);
    // The error text is final from here on, so the totals, the sheet and results_ carry the same
    // wording. results_ is what finish_stopped rebuilds its totals from.
    run_.add(r);
    if (engine_.job().contact_sheet) sheet_.add(r);
    results_.push_back(r);
    bar_->setValue(static_cast<int>(run_.progress_percent()));
    in_picture_ = false;
    emit picture_done(index);
    // A slot on picture_done may have closed the window, in which case finish_stopped has already
    // ended the run and no further picture may be scheduled.
    if (stopped_) return;
    next_index_ = index + 1;
    next_timer_.start(NEXT_PICTURE_DELAY_MS);
}

// main_ is a QPointer and turns null if the main window is destroyed, so it is tested at each use.
void ProgressWindow::set_mode_status(const QString& text) {
    if (!main_) return;
    if (engine_.job().mode == BatchMode::fixed) main_->fixed_tab()->set_status_sticky(text);
    else main_->set_anim_status_sticky(text);
}

// Has to run before the summary is shown, which receives sheet_page_. That stays empty when the
// job wants no sheet or no page was written; with several pages it holds the first.
void ProgressWindow::write_contact_sheet() {
    if (!engine_.job().contact_sheet) return;
    const ContactSheetFiles files = write_contact_sheets(sheet_.sheets(), engine_);
    for (const auto& l : files.lines) log(l);
    if (!files.pages.empty()) sheet_page_ = qs(path_to_utf8(files.pages.front()));
}

// Goes through close so that the button and the window frame share one path, closeEvent, which
// does the actual stopping.
void ProgressWindow::stop() {
    if (running()) close();
}

std::vector<std::string> ProgressWindow::failure_reasons(const BatchSummary& s) {
    std::vector<std::string> reasons;
    for (const auto& f : s.failures) reasons.push_back(f.error);
    return reasons;
}

void ProgressWindow::finish() {
    // Set first, because running() is false from here on: Escape and closing then only close the
    // window and no longer count as a stop.
    ended_ = true;
    stop_btn_->hide();
    next_timer_.stop();
    end_ = run_.finish(engine_.job());
    const BatchEnd& end = *end_;
    bar_->setValue(100);
    header_->setText(end.errors == 0 ? qs(t("batch_done_ok")) : qs(t("batch_done_errors", {{"n", end.errors}})));
    counter_->setText(qs(end.counter_text));
    time_->setText(qs(t("batch_total_duration", {{"s", end.total_seconds}})));
    file_->clear();
    write_contact_sheet();  // before the closing lines, which end the log
    for (const auto& l : end.lines) log(l);
    set_mode_status(qs(end.status_line));
    close_btn_->setEnabled(true);

    const BatchSummary& s = end.summary;
    if (!s.records.empty()) {
        integrate_btn_ = bottom_button(this, qs(t("batch_summary_integrate")), "white", ORANGE, true);
        integrate_btn_->setFont(ui_font(10, true));
        connect(integrate_btn_, &QPushButton::clicked, this, [this] { open_integration_dialog(this, run_.records(), services_); });
        bottom_->insertWidget(bottom_->indexOf(close_btn_), integrate_btn_);
        // Measured again because the font was changed after bottom_button had set the minimum
        // width.
        integrate_btn_->setMinimumWidth(integrate_btn_->sizeHint().width());
        // One button more on the row: the window grows to hold it, inside the screen.
        if (layout()->minimumSize().width() > width()) fit_to_screen(this, size().expandedTo(layout()->minimumSize()));
    }
    dbg("Lot terminé : " + end.counter_text, "BATCH");
    emit run_ended();
    // The 0 is the number of pictures left untouched, which finish_stopped fills with its own
    // count. summary_ turns null by itself when the dialog is destroyed.
    summary_ = show_batch_summary(s.ok, s.total, s.failed, qs(path_to_utf8(s.folder)), s.file_names, s.records, services_,
                                  this, 0, sheet_page_, failure_reasons(s));
}

void ProgressWindow::finish_stopped() {
    // What was written stays written and is summarised as a run of the
    // pictures actually attempted; the rest were never touched.
    ended_ = true;
    stopped_ = true;
    next_timer_.stop();
    const std::size_t attempted = results_.size();
    // A fresh run is sized to the attempts because run_ was built for the whole job. Stopped after
    // 4 of 10 pictures, it totals 4 and left is 6, while the status line still names all 10.
    BatchRun done(attempted);
    for (const auto& r : results_) done.add(r);
    end_ = done.finish(engine_.job());
    write_contact_sheet();
    const BatchSummary& s = end_->summary;
    const std::size_t left = engine_.total() - attempted;
    set_mode_status(QString::fromUtf8("Lot interrompu — %1 image(s) traitée(s) sur %2, %3 fichier(s) %4 écrit(s)")
                        .arg(s.ok)
                        .arg(engine_.total())
                        .arg(s.file_names.size())
                        .arg(engine_.job().mode == BatchMode::fixed ? "PNG" : "APNG"));
    dbg("Lot interrompu après " + std::to_string(attempted) + "/" + std::to_string(engine_.total()) + " image(s)",
        "BATCH");
    emit run_ended();
    // The progress window is going away: the summary stands over the main window.
    QWidget* over = main_ ? static_cast<QWidget*>(main_.data()) : nullptr;
    show_batch_summary(s.ok, s.total, s.failed, qs(path_to_utf8(s.folder)), s.file_names, s.records, services_, over,
                       left, sheet_page_, failure_reasons(s));
}

void ProgressWindow::reject() {
    if (running()) return;
    QDialog::reject();
}

void ProgressWindow::closeEvent(QCloseEvent* e) {
    // Must come before the base handler: QDialog::closeEvent calls reject, which refuses while the
    // run goes on, and the window would then stay open. finish_stopped sets ended_ and so lets it
    // through.
    if (running()) finish_stopped();
    QDialog::closeEvent(e);
}

// The window is shown before start because log repaints only a visible window. The returned
// pointer is valid until the window closes and deletes itself.
ProgressWindow* start_batch_run(BatchJob job, MainWindow* main) {
    auto* win = new ProgressWindow(std::move(job), main, main);
    win->show();
    win->raise();
    win->activateWindow();
    win->start();
    return win;
}

}  // namespace elvarin
