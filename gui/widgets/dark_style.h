#pragma once
// The program's dark look for the whole application: style, palette, font,
// style sheet, and Qt's own texts in the interface language.
#include <QIcon>
#include <QPalette>
#include <QString>
#include <string>

class QApplication;
class QComboBox;

namespace elvarin {

// The style rule that frames `selector` while it has the keyboard focus, for
// the style sheets of single widgets (which hide the application's own rule).
QString focus_rule(const QString& selector);

// The application-wide style sheet: dark appearance and the palette.
QString application_style_sheet();

// Every drop-down of the program: its open list draws the item the arrow
// keys reach as the style sheet says (the default menu-like drawing shows
// only the one under the pointer).
void show_current_item(QComboBox* c);

// The dark colour palette every window takes its look from.
QPalette dark_palette();

// The whole dark look: Fusion style, dark_palette(), the interface font and
// application_style_sheet().
void apply_dark_appearance(QApplication& app);

// Qt's own texts (file and colour choosers, key names) in the language `lang`
// ("fr", "de", …); replaces the language set before. false when Qt has no
// translation for it here.
bool apply_qt_language(QApplication& app, const std::string& lang);

// The application icon at every size built into the program (the hicolor
// sizes of the installed icon).
QIcon application_icon();
// Every window's icon, and the desktop entry's id so desktops match the
// windows to the menu entry.
void apply_application_identity();

}  // namespace elvarin
