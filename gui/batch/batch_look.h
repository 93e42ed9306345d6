#pragma once
// The batch window's own look, shared by its panes and settings sections:
// its labels, the dividing line and the bar buttons.
#include <QString>

#include "app/palette.h"

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace elvarin {

inline constexpr const char* ERR_RED = "#e05050";

QLabel* plain_label(QWidget* parent, const QString& text, int pt = 10, bool bold = false, const char* colour = LABEL);
QFrame* border_line(QWidget* parent);
// A transparent row of the panes, its horizontal layout in `out`.
QWidget* hrow(QWidget* parent, QHBoxLayout** out);
QPushButton* bar_button(QWidget* parent, const QString& text, const QString& fg, const QString& bg, bool bold);

// Gives a settings section its column: a dividing line and the section's title.
QVBoxLayout* begin_batch_section(QWidget* section, const char* title_key);

}  // namespace elvarin
