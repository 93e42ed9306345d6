/*
 * Builds the styled widgets the windows share and sets the look of the whole application. The
 * builders create a widget under the given parent and style it from the palette; rows, cards and
 * titles also add themselves to their layout. ValueSlider maps a range of real numbers onto
 * QSlider's integer positions, writes the result to a number the caller owns and then calls back.
 * Sliders and check boxes keep the pointer they are bound to, so the variable must outlive the
 * widget.
 */
#include "app/style_widget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QHBoxLayout>
#include <QLibraryInfo>
#include <QTranslator>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/palette.h"

namespace elvarin {

std::string std_string(const QString& s) { return s.toStdString(); }

// The QImage only borrows the picture's bytes, taken as rows of 4 bytes a pixel without padding.
// copy() gives it memory of its own, so the pixmap does not depend on `img` afterwards.
QPixmap to_pixmap(const Image& img) {
    const QImage view(img.data(), img.width(), img.height(), img.width() * 4, QImage::Format_RGBA8888);
    return QPixmap::fromImage(view.copy());
}

QStringList qs_list(const std::vector<std::string>& items) {
    QStringList out;
    out.reserve(static_cast<qsizetype>(items.size()));
    for (const auto& s : items) out << qs(s);
    return out;
}

// Qt stacks override cursors, so these objects may be nested; the destructor takes its own entry
// off even when an exception leaves the scope.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

QFont ui_font(int point_size, bool bold) {
    QFont f(FONT_FAMILY, point_size, bold ? QFont::Bold : QFont::Normal);
    // The catalogue texts carry symbols (⚠ ✓ ⮞ 🎯 📂 …) that plain sans-serif
    // fonts lack; listing the symbol and emoji families keeps them visible.
    f.setFamilies({FONT_FAMILY, "DejaVu Sans", "Noto Sans", "Noto Sans Symbols2", "Noto Sans Symbols",
                   "Noto Color Emoji"});
    // The hint guides Qt's choice when none of the listed families is installed.
    f.setStyleHint(QFont::SansSerif);
    return f;
}

// The knob is placed before the signals are connected, and with signals blocked, so building a
// slider neither calls on_change nor rounds the bound number to a position.
ValueSlider::ValueSlider(QWidget* parent, double* bound, double lo, double hi, std::function<void(double)> on_change)
    : QSlider(Qt::Horizontal, parent), bound_(bound), lo_(lo), hi_(hi), on_change_(std::move(on_change)) {
    setRange(0, STEPS);
    setFocusPolicy(Qt::StrongFocus);
    {
        QSignalBlocker block(this);
        setValue(position_of(value_real()));
    }
    connect(this, &QSlider::valueChanged, this, [this](int pos) { on_position(pos); });
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { on_action(action); });
    apply_unit();
}

// A zero, negative, infinite or NaN unit is ignored and the previous one stays, which keeps the
// division in on_action valid.
void ValueSlider::set_unit(double unit) {
    if (unit > 0 && std::isfinite(unit)) unit_ = unit;
    apply_unit();
}

// One key step is the unit's share of the range: a unit of 1 in 0 to 50 is STEPS / 50 positions.
// It is at least one position, also for an empty range.
void ValueSlider::apply_unit() {
    // The positions only pace the keys for the toolkit; on_action puts the knob
    // on the exact unit.
    const int single = (hi_ > lo_) ? std::max(1, static_cast<int>(std::lround(unit_ / (hi_ - lo_) * STEPS))) : 1;
    setSingleStep(single);
    setPageStep(single * PAGE_UNITS);
}

// Qt emits actionTriggered after moving the slider position but before the value follows, so the
// position set here replaces Qt's own step. Other actions, such as dragging, return early and keep
// the position Qt chose.
void ValueSlider::on_action(int action) {
    int units = 0;
    switch (action) {
        case SliderSingleStepAdd: units = 1; break;
        case SliderSingleStepSub: units = -1; break;
        case SliderPageStepAdd: units = PAGE_UNITS; break;
        case SliderPageStepSub: units = -PAGE_UNITS; break;
        default: return;
    }
    // Written as a negation so that a NaN bound is refused along with an empty or reversed range.
    if (!(hi_ > lo_)) return;
    // From the nearest whole unit, so an odd value set by code lands on the grid.
    const double v = std::clamp(std::round(value_real() / unit_ + units) * unit_, lo_, hi_);
    // With a unit of 0.5, a value of 1.3 and one step up, 1.3 / 0.5 + 1 = 3.6 rounds to 4 and
    // gives 2.0. The number is kept for on_position, which would otherwise rebuild it from the
    // integer position and miss the grid slightly; it has to be stored before the knob moves.
    exact_ = v;
    setSliderPosition(position_of(v));
}

// The inverse of the formula in on_position: 2.5 in a range of 0 to 10 lands a quarter of the way
// along. Values outside the range rest at the nearer end; an unusable range or a value that is not
// finite gives 0.
int ValueSlider::position_of(double v) const {
    if (!(hi_ > lo_) || !std::isfinite(v)) return 0;
    const double f = std::clamp((v - lo_) / (hi_ - lo_), 0.0, 1.0);
    return static_cast<int>(std::lround(f * STEPS));
}

void ValueSlider::on_position(int pos) {
    // Works from left to right in double, so pos / STEPS is never an integer division. Halfway
    // along 10 to 20 gives 15.
    double v = (hi_ > lo_) ? lo_ + (hi_ - lo_) * pos / STEPS : lo_;
    // The stored number counts only if it belongs to the position just reached. The reset then
    // drops it either way, so it cannot leak into a later drag.
    if (exact_ && position_of(*exact_) == pos) v = *exact_;
    exact_.reset();
    // Stored before the callback, so a callback that reads the bound variable sees the new value.
    if (bound_) *bound_ = v;
    if (on_change_) on_change_(v);
}

// The new limits must be in place before the step and the position are computed from them. The
// bound number is not written and on_change is not called, so a caller who needs the number inside
// the new range has to see to that.
void ValueSlider::set_range(double lo, double hi) {
    lo_ = lo;
    hi_ = hi;
    apply_unit();
    QSignalBlocker block(this);
    setValue(position_of(value_real()));
}

// Stores the number as given, without clamping, and stays silent. Blocking the signal keeps
// on_position from overwriting it with a value rounded to a position.
void ValueSlider::set_value(double v) {
    if (bound_) *bound_ = v;
    QSignalBlocker block(this);
    setValue(position_of(v));
}

// Unlike set_value, this clamps and reports, as if the user had moved the knob. The signal is
// blocked so that on_change runs once with the exact number, even when the position stays the
// same.
void ValueSlider::move_to(double v) {
    if (hi_ > lo_) v = std::clamp(v, lo_, hi_);
    {
        QSignalBlocker block(this);
        setValue(position_of(v));
    }
    if (bound_) *bound_ = v;
    if (on_change_) on_change_(v);
}

QLabel* make_label(QWidget* parent, const QString& text, bool bold, bool sub, int w) {
    auto* l = new QLabel(text, parent);
    l->setFont(ui_font(10, bold));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setStyleSheet(QString("color: %1; background: transparent;").arg(sub ? SUBTEXT : LABEL));
    // The width is a minimum: a translation longer than the column is shown whole.
    if (w > 0) l->setMinimumWidth(w);
    return l;
}

ValueSlider* add_slider(QWidget* parent, double* bound, double lo, double hi, std::function<void(double)> on_change,
                     int w) {
    auto* s = new ValueSlider(parent, bound, lo, hi, std::move(on_change));
    s->setFixedWidth(w);
    // The handle is 14 px high on a 6 px groove; the margin of -4 px lets it stand out on both
    // sides (6 + 4 + 4 = 14).
    s->setStyleSheet(QString("QSlider { background: transparent; }"
                             "QSlider::groove:horizontal { height: 6px; background: %1; border-radius: 3px; }"
                             "QSlider::sub-page:horizontal { background: %2; border-radius: 3px; }"
                             "QSlider::add-page:horizontal { background: %1; border-radius: 3px; }"
                             "QSlider::handle:horizontal { background: %2; width: 14px; height: 14px;"
                             " margin: -4px 0; border-radius: 7px; }"
                             "QSlider::handle:horizontal:hover { background: #1a98a8; }"
                             "QSlider:focus { border: 1px solid %3; border-radius: 3px; }")
                         .arg(PANEL2, CYAN, FOCUS_RING));
    return s;
}

namespace {

// The column layout must already be installed on a widget, as parentWidget() supplies the parent
// here and in add_row.
QWidget* holder(QVBoxLayout* parent, int above, int below) {
    auto* h = new QWidget(parent->parentWidget());
    h->setAttribute(Qt::WA_TranslucentBackground);
    h->setStyleSheet("background: transparent;");
    auto* lay = new QVBoxLayout(h);
    // 12 px on the outer side; the inner side meets the right panel's own border.
    lay->setContentsMargins(12, above, 8, below);
    lay->setSpacing(0);
    parent->addWidget(h);
    return h;
}

}  // namespace

// The row's layout must stay a QHBoxLayout: add_check_row casts to that type without checking.
QWidget* add_row(QVBoxLayout* parent, int above, int below) {
    auto* row = new QWidget(parent->parentWidget());
    row->setObjectName("row");
    row->setStyleSheet("QWidget#row { background: transparent; }");
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(12, above, 12, below);
    lay->setSpacing(4);
    parent->addWidget(row);
    return row;
}

// The transparent holder carries the outer gaps, so they lie outside the card's border. The card's
// own layout must stay a QVBoxLayout, because add_card_title casts to it unchecked.
QFrame* add_card(QVBoxLayout* parent, int above, int below) {
    QWidget* h = holder(parent, above, below);
    auto* card = new QFrame(h);
    card->setObjectName("card");
    card->setStyleSheet(
        QString("QFrame#card { background: %1; border: 1px solid %2; border-radius: 8px; }").arg(SIDE, BORDER));
    auto* lay = new QVBoxLayout(card);
    lay->setContentsMargins(0, 0, 0, 6);
    lay->setSpacing(0);
    static_cast<QVBoxLayout*>(h->layout())->addWidget(card);
    return card;
}

// Call this once the items are in: both the widths and the tooltips are taken from the current
// list.
void fit_combo_to_items(QComboBox* c) {
    // Applies the style sheet first; before that, the font and the size hint may not be the final
    // ones.
    c->ensurePolished();
    const QFontMetrics fm(c->font());
    int widest = 0;
    for (int i = 0; i < c->count(); ++i) {
        widest = std::max(widest, fm.horizontalAdvance(c->itemText(i)));
        c->setItemData(i, c->itemText(i), Qt::ToolTipRole);
    }
    // The size hint is the widest name plus the frame, padding and arrow.
    const int need = c->sizeHint().width();
    // Only ever widens. A later call with shorter names keeps the earlier width.
    if (c->minimumWidth() < need) c->setFixedWidth(need);
    // The popup list may be wider than the box: the longest name plus two average characters.
    c->view()->setMinimumWidth(std::max(need, widest + 2 * fm.averageCharWidth()));
}

QLabel* add_card_title(QFrame* card, const QString& text) {
    auto* lay = static_cast<QVBoxLayout*>(card->layout());
    auto* l = new QLabel(text, card);
    l->setFont(ui_font(10, true));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setStyleSheet(QString("color: %1; background: transparent; border: none;").arg(CYAN));
    l->setContentsMargins(12, 8, 12, 2);
    lay->addWidget(l);
    return l;
}

// The colour is also kept as the "colour" property, so it can be read back from the button. `hex`
// goes into the style sheet as it is and must be a colour the sheet understands.
void paint_colour_button(QPushButton* b, const QString& hex) {
    b->setProperty("colour", hex);
    b->setStyleSheet(QString("QPushButton { background: %1; border: 1px solid %2; border-radius: 4px; }"
                             "QPushButton:hover { background: %1; }")
                         .arg(hex, BORDER) +
                     QString("QPushButton:focus { border: 2px solid %1; }").arg(FOCUS_RING));
}

QPushButton* colour_button(QWidget* parent, const QString& hex) {
    auto* b = new QPushButton(parent);
    b->setFixedSize(32, 22);
    b->setCursor(Qt::PointingHandCursor);
    paint_colour_button(b, hex);
    return b;
}

QPushButton* swatch_button(QWidget* parent, const QString& hex) {
    auto* b = new QPushButton(parent);
    b->setFixedSize(22, 22);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(hex);
    paint_colour_button(b, hex);
    return b;
}

// Changes the look only; the button does not remember `on`, so the caller keeps that state and
// repaints after each change.
void paint_sync_button(QPushButton* b, bool on) {
    b->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: none; border-radius: 4px; }"
                             "QPushButton:hover { background: %3; }")
                         .arg(on ? CYAN : PANEL2, on ? "white" : LABEL, on ? CYAN : BORDER) +
                     focus_rule("QPushButton"));
}

QPushButton* sync_button(QWidget* parent) {
    auto* b = new QPushButton(QString::fromUtf8("⇄"), parent);
    b->setFixedSize(36, 22);
    b->setFont(ui_font(11, true));
    b->setCursor(Qt::PointingHandCursor);
    paint_sync_button(b, false);
    return b;
}

QPushButton* action_button(QWidget* parent, const QString& text, bool main_action) {
    auto* b = new QPushButton(text, parent);
    b->setFixedHeight(42);
    b->setFont(ui_font(13, true));
    b->setCursor(Qt::PointingHandCursor);
    // The two command buttons of a panel share its width equally: the text's own
    // width is only a floor, so a longer translation is never cut.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Measured with the font set above, so setFont must come first. The 16 px leave room beside
    // the text.
    b->setMinimumWidth(QFontMetrics(b->font()).horizontalAdvance(text) + 16);
    if (main_action) {
        b->setStyleSheet(QString("QPushButton { background: %1; color: white; border: none; border-radius: 6px; }"
                                 "QPushButton:hover { background: %2; }"
                                 "QPushButton:focus { border: 2px solid %3; }")
                             .arg(ORANGE, ORANGE_H, FOCUS_RING));
    } else {
        b->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: 1px solid %2; border-radius: 6px; }"
                                 "QPushButton:hover { background: %3; }"
                                 "QPushButton:focus { border: 2px solid %4; }")
                             .arg(PANEL2, CYAN, BORDER, FOCUS_RING));
    }
    return b;
}

QCheckBox* check_box(QWidget* parent, const QString& text, bool* bound, bool bold, std::function<void(bool)> on_change) {
    auto* c = new QCheckBox(text, parent);
    c->setFont(ui_font(10, bold));
    c->setStyleSheet(QString("QCheckBox { color: %1; background: transparent; spacing: 8px; }"
                             "QCheckBox::indicator { width: 16px; height: 16px; border-radius: 4px;"
                             " border: 1px solid %2; background: %3; }"
                             "QCheckBox::indicator:checked { background: %4; border-color: %4; }"
                             "QCheckBox:focus { color: %5; }"
                             "QCheckBox::indicator:focus { border: 2px solid %5; }")
                         .arg(LABEL, BORDER, PANEL2, CYAN, FOCUS_RING));
    // Set before the connection below, so the starting state does not trigger on_change. A null
    // `bound` starts unchecked.
    c->setChecked(bound && *bound);
    c->setCursor(Qt::PointingHandCursor);
    // The variable is updated before the callback, which can therefore read it. With the box as
    // context object, the connection ends when the box is deleted.
    QObject::connect(c, &QCheckBox::toggled, c, [bound, on_change = std::move(on_change)](bool on) {
        if (bound) *bound = on;
        if (on_change) on_change(on);
    });
    return c;
}

QCheckBox* add_check_row(QVBoxLayout* parent, const QString& text, bool* bound, bool bold,
                      std::function<void(bool)> on_change) {
    QWidget* row = add_row(parent);
    QCheckBox* b = check_box(row, text, bound, bold, std::move(on_change));
    auto* lay = static_cast<QHBoxLayout*>(row->layout());
    lay->addWidget(b);
    // The stretch keeps the box at its own width on the left, so the empty rest of the row does
    // not toggle it.
    lay->addStretch(1);
    return b;
}

QPushButton* make_flat_button(QWidget* parent, const QString& text, const QString& fg, const QString& bg, bool bold,
                          int min_height, int h_padding) {
    auto* b = new QPushButton(text, parent);
    b->setFont(ui_font(10, bold));
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(min_height);
    // The hover colour is picked by comparing the background's text with the palette; any
    // background other than CYAN or ORANGE gets BORDER.
    const QString hover = bg == CYAN ? QString("#1a98a8") : (bg == ORANGE ? QString(ORANGE_H) : QString(BORDER));
    // The first arg() call fills %1 to %4 together; the padding then goes to the lowest marker
    // left, %5.
    b->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: none; border-radius: 4px; padding: 4px %5px; }"
                             "QPushButton:hover { background: %3; }"
                             "QPushButton:disabled { color: %4; }")
                         .arg(bg, fg, hover, SUBTEXT)
                         .arg(h_padding) +
                     focus_rule("QPushButton"));
    return b;
}

QString focus_rule(const QString& selector) {
    return QString("%1:focus { border: 1px solid %2; }").arg(selector, FOCUS_RING);
}

// A widget's own style sheet wins over this one in a conflict, whatever the selectors. Builders
// above that set a border therefore have to add a focus rule themselves, or the keyboard focus
// would not show on their widgets.
QString application_style_sheet() {
    return QString(
               "QWidget { color: %1; }"
               "QMainWindow, QDialog { background: %2; }"
               "QToolTip { background: %3; color: %1; border: 1px solid %4; }"
               "QScrollArea { background: transparent; border: none; }"
               "QScrollBar:vertical { background: %2; width: 10px; margin: 0; }"
               "QScrollBar::handle:vertical { background: %4; border-radius: 5px; min-height: 24px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
               "QComboBox { background: %3; color: %1; border: 1px solid %4; border-radius: 4px; padding: 2px 8px; }"
               "QComboBox QAbstractItemView { background: %3; color: %1; selection-background-color: %5;"
               " selection-color: white; border: 1px solid %4; }"
               "QMessageBox, QColorDialog, QFileDialog { background: %2; }"
               "QLineEdit, QSpinBox { background: %3; color: %1; border: 1px solid %4; border-radius: 3px; }"
               "QPushButton { background: %3; color: %1; border: 1px solid %4; border-radius: 4px; padding: 3px 10px; }")
               .arg(TEXT, BG, PANEL2, BORDER, CYAN) +
           focus_rule("QPushButton") + focus_rule("QComboBox") + focus_rule("QLineEdit") + focus_rule("QSpinBox") +
           focus_rule("QAbstractItemView") + focus_rule("QPlainTextEdit") + focus_rule("QTextEdit") +
           focus_rule("QSlider") + focus_rule("QCheckBox::indicator") + focus_rule("QRadioButton::indicator") +
           focus_rule("QTabBar::tab");
}

// Covers what the style draws from the palette and not from a style sheet rule, so those parts are
// dark too.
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

// Loads Qt's own texts, such as the standard dialog buttons; "fr" looks for qtbase_fr. The
// previous translator is removed before the new one is tried, so a false result leaves Qt's
// built-in texts, not the former language.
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
    // From here on the application, as parent, owns the translator; `current` only remembers which
    // one to remove next time.
    current = translator.release();
    QApplication::installTranslator(current);
    return true;
}

// The application takes ownership of the Fusion style object. The font set here is the default for
// widgets that get none from ui_font themselves.
void apply_dark_appearance(QApplication& app) {
    app.setStyle(QStyleFactory::create("Fusion"));
    app.setPalette(dark_palette());
    app.setFont(ui_font(10));
    app.setStyleSheet(application_style_sheet());
}

}  // namespace elvarin
