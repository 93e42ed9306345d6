#pragma once
// The widget builders every panel of the program takes its look from.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/widgets/value_slider.h"
#include "imaging/image.h"

class QApplication;
class QComboBox;

namespace elvarin {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline QString qs(const char* s) { return QString::fromUtf8(s); }
std::string std_string(const QString& s);
QStringList qs_list(const std::vector<std::string>& items);
// A copy of the picture for a label.
QPixmap to_pixmap(const Image& img);

// The busy cursor over the whole application while it lives.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The interface font: "Segoe UI" where it exists, otherwise the system's sans
// serif with the emoji and symbol fonts behind it.
QFont ui_font(int point_size, bool bold = false);

// A label of the program's kind; w (when not 0) is its width, grown only when
// the text would otherwise be cut.
QLabel* make_label(QWidget* parent, const QString& text, bool bold = false, bool sub = false, int w = 0);
ValueSlider* add_slider(QWidget* parent, double* bound, double lo, double hi, std::function<void(double)> on_change,
                     int w = 165);

// A transparent strip with a horizontal layout, 12 px from the sides of the
// column it is added to, with space above and below.
QWidget* add_row(QVBoxLayout* parent, int above = 3, int below = 3);
// A framed card (SIDE, radius 8, 1 px BORDER) with a vertical layout.
QFrame* add_card(QVBoxLayout* parent, int above = 0, int below = 8);
QLabel* add_card_title(QFrame* card, const QString& text);

// Once a list's items are in: it grows past its fixed width when a name
// needs more, its drop-down shows every name whole, and each item's tool tip
// holds its name.
void fit_combo_to_items(QComboBox* c);

// Buttons of the program's kinds.
QPushButton* colour_button(QWidget* parent, const QString& hex);  // 32 × 22, filled with the colour
void paint_colour_button(QPushButton* b, const QString& hex);
QPushButton* swatch_button(QWidget* parent, const QString& hex);  // 22 × 22
QPushButton* sync_button(QWidget* parent);                         // "⇄"
void paint_sync_button(QPushButton* b, bool on);
QPushButton* action_button(QWidget* parent, const QString& text, bool main_action);  // 42 px, bold 13
QCheckBox* check_box(QWidget* parent, const QString& text, bool* bound, bool bold,
                     std::function<void(bool)> on_change = {});
// A row (see add_row) holding one check box on its left.
QCheckBox* add_check_row(QVBoxLayout* parent, const QString& text, bool* bound, bool bold,
                      std::function<void(bool)> on_change = {});

// A flat push button of the dialogs and windows: colours fg on bg, a darker bg
// under the pointer, SUBTEXT text while disabled.
QPushButton* make_flat_button(QWidget* parent, const QString& text, const QString& fg, const QString& bg, bool bold,
                          int min_height, int h_padding);

}  // namespace elvarin
