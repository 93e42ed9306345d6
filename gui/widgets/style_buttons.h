#pragma once
// "Enregistrer le style…" and "Charger un style…": the row of both tabs and
// of the batch window, and the dialogs behind them. The look itself is the
// caller's (app/tab_looks.h), the file format project/'s.
#include <QString>
#include <optional>

#include "project/style_look.h"

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace elvarin {

class Choosers;
struct RowLook;

struct StyleButtons {
    QPushButton* save = nullptr;
    QPushButton* load = nullptr;
};

StyleButtons add_style_buttons(QVBoxLayout* column, const RowLook& look);

// Asks where to save the look and writes it; the status line to show, or
// nothing when the user cancelled.
std::optional<QString> save_style_dialog(QWidget* parent, Choosers& choosers, const StyleLook& look, const QString& dir);

struct LoadedStyle {
    std::optional<StyleLook> look;  // nothing: cancelled or refused
    QString status;                 // empty when cancelled
};
// Asks for a style file and reads it for `mode`.
LoadedStyle load_style_dialog(QWidget* parent, Choosers& choosers, BatchMode mode, const QString& dir);

}  // namespace elvarin
