#pragma once
// The developer debug console: one window per process that shows the lines of
// the debug log `dbg` as they are written, coloured by level.
#include <QWidget>
#include <string>
#include <vector>

class QButtonGroup;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace elvarin {

class DebugConsoleWindow : public QWidget {
    Q_OBJECT
public:
    // The level choices of the tool bar; each shows the lines of its tags.
    static const std::vector<QString>& level_choices();
    // The tag of a level ("INFO" -> "info", " ERR " -> "err").
    static QString tag_of(const std::string& level);
    // The colour of a tag's lines (TEXT for tags without a colour of their own).
    static QString colour_of(const QString& tag);

    explicit DebugConsoleWindow(QWidget* over);
    ~DebugConsoleWindow() override;

    // Adds one log line; shown when the level choice lets it through.
    void append_line(const std::string& line, const std::string& level);
    void clear_lines();
    void copy_to_clipboard() const;
    void choose_level(const QString& choice);

    QPlainTextEdit* text_area() const { return text_; }
    QRadioButton* level_button(const QString& choice) const;
    QPushButton* copy_button() const { return copy_; }
    QPushButton* clear_button() const { return clear_; }
    QString chosen_level() const { return chosen_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    struct Line {
        QString text;
        QString tag;
    };
    bool shows(const QString& tag) const;
    void show_line(const Line& l);
    void redraw();

    QPlainTextEdit* text_ = nullptr;
    QButtonGroup* levels_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* clear_ = nullptr;
    QString chosen_ = "ALL";
    std::vector<Line> lines_;
};

// Opens the console over `over` (the main window), or brings the open one to
// the front with the keyboard focus. Only in the debug mode: otherwise it
// opens nothing and returns null.
DebugConsoleWindow* show_debug_console(QWidget* over = nullptr);
// Closes and forgets the console if one is open; `dbg` stops appending.
void hide_debug_console();
// The open console, or null.
DebugConsoleWindow* debug_console();

}  // namespace elvarin
