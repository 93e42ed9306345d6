#pragma once
// The window the export summary and the batch summary are both built on:
// a heading, the count line, the location card, an optional monospace list
// and the Open folder / Integrate / Close row, sized to its content (at least
// 420 px wide) and centred on the screen. Escape closes it as Close does.
// What each summary says, and which buttons it shows, stays with it.
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace elvarin {

struct SummaryTop {
    QString object_name;     // the window's, for its style sheet
    QString title;           // the window title
    QString heading;         // sign and text
    const char* heading_colour;
    QString count;
    QString location;        // the folder, or what stands for it
    int location_radius;     // corner radius of the location card, px
};

struct SummaryParts {
    QVBoxLayout* layout = nullptr;
    QLabel* heading = nullptr;
    QLabel* count = nullptr;     // object name "count"
    QLabel* location = nullptr;  // object name "folder"
};

// Makes `dlg` an application-modal summary window that deletes itself on
// close, and adds the heading, the count line and the location card.
SummaryParts build_summary_top(QDialog* dlg, const SummaryTop& top);

// A read-only, unwrapped text area in the summaries' monospace font (Consolas 8 pt).
QPlainTextEdit* summary_text_area(QWidget* parent, const QStringList& lines);
// Makes the area exactly `lines` text lines high (no part of a further line
// shows), plus the horizontal scroll bar when its widest line needs one at `width`.
void show_whole_lines(QPlainTextEdit* area, int lines, int width);
QFont summary_mono_font();

struct SummaryButtons {
    QPushButton* open_folder = nullptr;  // nullptr when not asked for
    QPushButton* integrate = nullptr;    // nullptr when not asked for
    QPushButton* close = nullptr;        // rejects the window
    QHBoxLayout* row = nullptr;          // where a summary adds a button of its own
};

// Adds the bottom row: Open folder and Integrate when asked for, then Close.
SummaryButtons add_summary_buttons(QDialog* dlg, QVBoxLayout* layout, bool open_folder, bool integrate);

// A button of the bottom row's look, for a summary's own buttons.
QPushButton* summary_button(QWidget* parent, const QString& text, const QString& fg, const QString& bg, bool bold);

// Sizes the window to its content, at least 420 px wide and not resizable,
// and centred in the free area of its screen.
void finish_summary(QDialog* dlg);

}  // namespace elvarin
