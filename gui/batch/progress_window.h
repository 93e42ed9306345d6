#pragma once
// The window of a running batch: counter, progress bar, the picture being
// made, the time left and the technical log. It drives the batch engine one
// picture per event-loop timer callback, so the interface stays alive between
// pictures, and ends with the batch summary.
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "gui/app/window_services.h"
#include "batch/batch_engine.h"
#include "gui/batch/batch_summary_dialog.h"
#include "batch/contact_sheet.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QHBoxLayout;
class QVBoxLayout;

namespace elvarin {

class MainWindow;

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    // Delay before the first picture and between two pictures.
    static constexpr int FIRST_PICTURE_DELAY_MS = 50;
    static constexpr int NEXT_PICTURE_DELAY_MS = 5;

    // `main` receives the status line at the end (it may be null in tests).
    ProgressWindow(BatchJob job, MainWindow* main, QWidget* parent);
    ~ProgressWindow() override;

    // Writes the first log lines and schedules the first picture.
    void start();
    // The picture at `index`, or the end of the run once every picture is done.
    void process_next(std::size_t index);
    void log(const LogLine& line);

    bool running() const { return started_ && !ended_; }
    bool ended() const { return ended_; }
    // The run was stopped by closing the window before its end.
    bool stopped() const { return stopped_; }
    const BatchEngine& engine() const { return engine_; }
    const BatchRun& run() const { return run_; }
    const std::optional<BatchEnd>& end() const { return end_; }
    const std::vector<IconRecord>& records() const { return run_.records(); }
    // The contact sheet's page once the run has written it (when the job asks for one).
    const QString& contact_sheet_page() const { return sheet_page_; }

    QLabel* header_label() const { return header_; }
    QLabel* counter_label() const { return counter_; }
    QProgressBar* progress_bar() const { return bar_; }
    QLabel* file_label() const { return file_; }
    QLabel* time_label() const { return time_; }
    QPushButton* details_toggle() const { return details_; }
    QTextEdit* log_view() const { return log_view_; }
    QPushButton* copy_button() const { return copy_btn_; }
    QPushButton* close_button() const { return close_btn_; }
    QPushButton* stop_button() const { return stop_btn_; }
    QPushButton* integrate_button() const { return integrate_btn_; }  // nullptr until the end, and without records
    BatchSummaryDialog* summary() const { return summary_; }
    // The whole log as plain text, each line "[HH:MM:SS] message".
    QString log_text() const;

    void toggle_details();
    void copy_logs();
    // "Interrompre": the run stops after the current picture, as on closing.
    void stop();

signals:
    void picture_done(std::size_t index);
    // The run is over: at its end, or stopped by closing the window.
    void run_ended();

public slots:
    // Escape: nothing while the run goes on (Close is disabled then too).
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void finish();
    void finish_stopped();
    void set_mode_status(const QString& text);
    void write_contact_sheet();
    static std::vector<std::string> failure_reasons(const BatchSummary& s);

    BatchEngine engine_;
    BatchRun run_;
    ContactSheetBuilder sheet_;
    QString sheet_page_;
    QPointer<MainWindow> main_;
    Services services_;
    std::vector<PictureResult> results_;
    std::optional<BatchEnd> end_;
    QTimer next_timer_;
    std::size_t next_index_ = 0;
    bool started_ = false;
    bool ended_ = false;
    bool stopped_ = false;
    bool in_picture_ = false;

    QLabel* header_ = nullptr;
    QLabel* counter_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* file_ = nullptr;
    QLabel* time_ = nullptr;
    QPushButton* details_ = nullptr;
    QTextEdit* log_view_ = nullptr;
    QHBoxLayout* bottom_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    int spacer_index_ = -1;  // takes the log's room while the log is hidden
    QPushButton* copy_btn_ = nullptr;
    QPushButton* close_btn_ = nullptr;
    QPushButton* stop_btn_ = nullptr;
    QPushButton* integrate_btn_ = nullptr;
    QPointer<BatchSummaryDialog> summary_;
};

// Opens the progress window over the main window and starts the run.
ProgressWindow* start_batch_run(BatchJob job, MainWindow* main);

}  // namespace elvarin
