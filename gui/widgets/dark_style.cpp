/*
 * Turns the colour constants of the palette into Qt's terms twice over, as a style sheet and as a
 * QPalette, and installs both on the application with the style and the font. The sheet decides
 * what its selectors name; the palette colours what is drawn without a rule. Focus frames come
 * from one helper, so the sheet and widgets with a sheet of their own show the same ring.
 * Translator and icon are set up independently of the look, and the translator is the one thing
 * kept between calls.
 */
#include "gui/widgets/dark_style.h"

#include <QApplication>
#include <QComboBox>
#include <QStyledItemDelegate>
#include <QDir>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>
#include <memory>

#include "app/palette.h"
#include "gui/widgets/widget_style.h"

namespace elvarin {

QString focus_rule(const QString& selector) {
    return QString("%1:focus { border: 1px solid %2; }").arg(selector, FOCUS_RING);
}

QString application_style_sheet() {
    // The numbered places are filled by position: %1 TEXT, %2 BG, %3 PANEL2, %4 BORDER, %5 CYAN;
    // reordering the arguments recolours everything. The focus frame is 1px like the plain border
    // of buttons, boxes and line edits, so gaining focus does not shift their contents.
    return QString(
               "QWidget { color: %1; }"
               "QMainWindow, QDialog { background: %2; }"
               "QToolTip { background: %3; color: %1; border: 1px solid %4; }"
               "QScrollArea { background: transparent; border: none; }"
               "QScrollBar:vertical { background: %2; width: 10px; margin: 0; }"
               "QScrollBar::handle:vertical { background: %4; border-radius: 5px; min-height: 24px; }"
               "QScrollBar:horizontal { background: %2; height: 10px; margin: 0; }"
               "QScrollBar::handle:horizontal { background: %4; border-radius: 5px; min-width: 24px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }"
               "QComboBox { background: %3; color: %1; border: 1px solid %4; border-radius: 4px; padding: 2px 8px; }"
               "QComboBox QAbstractItemView { background: %3; color: %1; selection-background-color: %5;"
               " selection-color: white; border: 1px solid %4; }"
               // The item the arrow keys reach in an open list is drawn like the
               // pointer's: Return picks only what the user saw.
               "QComboBox QAbstractItemView::item { padding: 2px 6px; }"
               "QComboBox QAbstractItemView::item:selected, QComboBox QAbstractItemView::item:hover"
               " { background: %5; color: white; }"
               "QMessageBox, QColorDialog, QFileDialog { background: %2; }"
               "QLineEdit, QSpinBox { background: %3; color: %1; border: 1px solid %4; border-radius: 3px; }"
               "QPushButton { background: %3; color: %1; border: 1px solid %4; border-radius: 4px; padding: 3px 10px; }")
               .arg(TEXT, BG, PANEL2, BORDER, CYAN) +
           focus_rule("QPushButton") + focus_rule("QComboBox") + focus_rule("QLineEdit") + focus_rule("QSpinBox") +
           focus_rule("QAbstractItemView") + focus_rule("QPlainTextEdit") + focus_rule("QTextEdit") +
           focus_rule("QSlider") + focus_rule("QCheckBox::indicator") + focus_rule("QRadioButton::indicator") +
           focus_rule("QTabBar::tab");
}

// The delegate is made as a child of the box and goes away with it.
void show_current_item(QComboBox* c) { c->setItemDelegate(new QStyledItemDelegate(c)); }

QPalette dark_palette() {
    QPalette pal;
    pal.setColor(QPalette::Window, QColor(BG));
    pal.setColor(QPalette::WindowText, QColor(TEXT));
    pal.setColor(QPalette::Base, QColor(PANEL));
    pal.setColor(QPalette::AlternateBase, QColor(PANEL2));
    pal.setColor(QPalette::Text, QColor(TEXT));
    pal.setColor(QPalette::Button, QColor(PANEL2));
    pal.setColor(QPalette::ButtonText, QColor(TEXT));
    pal.setColor(QPalette::Highlight, QColor(CYAN));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::ToolTipBase, QColor(PANEL2));
    pal.setColor(QPalette::ToolTipText, QColor(TEXT));
    pal.setColor(QPalette::PlaceholderText, QColor(SUBTEXT));
    return pal;
}

// The old translator goes before the new one is loaded, so after a false return none set here is
// installed and Qt's texts show in their built-in English. "de" loads "qtbase_de".
bool apply_qt_language(QApplication& app, const std::string& lang) {
    static QTranslator* current = nullptr;
    if (current) {
        QApplication::removeTranslator(current);
        delete current;
        current = nullptr;
    }
    auto translator = std::make_unique<QTranslator>(&app);
    if (!translator->load(QString("qtbase_") + qs(lang), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // Until here a failed load deletes the translator on return; from now on it belongs to `app`,
    // its parent.
    current = translator.release();
    QApplication::installTranslator(current);
    return true;
}

void apply_dark_appearance(QApplication& app) {
    app.setStyle(QStyleFactory::create("Fusion"));
    app.setPalette(dark_palette());
    app.setFont(ui_font(10));
    app.setStyleSheet(application_style_sheet());
}

QIcon application_icon() {
    QIcon icon;
    // The folder names under :/icons are the sizes: a folder "48x48" adds ":/icons/48x48/apps/",
    // the application id and ".png". A new size needs only its folder in the resources.
    for (const QString& size : QDir(":/icons").entryList(QDir::Dirs))
        icon.addFile(":/icons/" + size + "/apps/" ELVARIN_APP_ID ".png");
    return icon;
}

void apply_application_identity() {
    QApplication::setWindowIcon(application_icon());
    QGuiApplication::setDesktopFileName(ELVARIN_APP_ID);
}

}  // namespace elvarin
