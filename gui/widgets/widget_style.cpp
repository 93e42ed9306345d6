/*
 * Builds the labels, sliders, rows, cards, check boxes and buttons of the panels, with their fonts
 * and style sheets set on the spot. Rows and cards are added to a column and carry a layout of
 * their own, which later builders fetch back with a static_cast, so the layout type chosen in one
 * function is relied on in another. The colour and sync buttons have separate paint functions, so
 * their look can change after they are made. Widgets belong to their Qt parent; the returned
 * pointers are for use, not for deleting.
 */
#include "gui/widgets/widget_style.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <algorithm>
#include <cmath>

#include "gui/widgets/dark_style.h"
#include "app/palette.h"
#include "app/window_measures.h"

namespace elvarin {

std::string std_string(const QString& s) { return s.toStdString(); }

QPixmap to_pixmap(const Image& img) {
    // This QImage only borrows the picture's memory, as rows of four bytes a pixel without
    // padding: a picture 10 px wide has rows of 40 bytes. The copy below gives the pixmap pixels
    // that do not depend on img.
    const QImage view(img.data(), img.width(), img.height(), img.width() * 4, QImage::Format_RGBA8888);
    return QPixmap::fromImage(view.copy());
}

QStringList qs_list(const std::vector<std::string>& items) {
    QStringList out;
    out.reserve(static_cast<qsizetype>(items.size()));
    for (const auto& s : items) out << qs(s);
    return out;
}

// Qt keeps override cursors on a stack, so each guard removes the one it pushed, and with nested
// guards the busy cursor stays until the outermost ends.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

QFont ui_font(int point_size, bool bold) {
    QFont f(FONT_FAMILY, point_size, bold ? QFont::Bold : QFont::Normal);
    // The catalogue texts carry symbols (⚠ ✓ ⮞ 🎯 📂 …) that plain sans-serif
    // fonts lack; listing the symbol and emoji families keeps them visible.
    f.setFamilies({FONT_FAMILY, "DejaVu Sans", "Noto Sans", "Noto Sans Symbols2", "Noto Sans Symbols",
                   "Noto Color Emoji"});
    // Guides Qt's choice of a substitute when the listed families are not installed.
    f.setStyleHint(QFont::SansSerif);
    return f;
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
    // Groove and add-page share one colour, so only the part before the knob stands out. The knob
    // is 14 px high in a 6 px groove, and the margin of -4 px lets it reach over both edges: 6 + 4
    // + 4 = 14.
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

QWidget* add_row(QVBoxLayout* parent, int above, int below) {
    auto* row = new QWidget(parent->parentWidget());
    row->setObjectName("row");
    // The selector names the object, so the transparent background stays with the strip and does
    // not pass down to the widgets placed in it.
    row->setStyleSheet("QWidget#row { background: transparent; }");
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(12, above, 12, below);
    lay->setSpacing(4);
    parent->addWidget(row);
    return row;
}

QFrame* add_card(QVBoxLayout* parent, int above, int below) {
    QWidget* h = holder(parent, above, below);
    auto* card = new QFrame(h);
    card->setObjectName("card");
    // The holder's sheet has no selector and so reaches its children too; the card's own sheet
    // overrides it. The name in the selector matters: QLabel is a QFrame, so a plain QFrame rule
    // would draw the border round each label in the card as well.
    card->setStyleSheet(
        QString("QFrame#card { background: %1; border: 1px solid %2; border-radius: 8px; }").arg(SIDE, BORDER));
    auto* lay = new QVBoxLayout(card);
    // No side margins here, because rows and titles bring their own 12 px; adding some would
    // indent the content twice.
    lay->setContentsMargins(0, 0, 0, 6);
    lay->setSpacing(0);
    // The cast relies on holder giving its widget a QVBoxLayout; change the two together.
    static_cast<QVBoxLayout*>(h->layout())->addWidget(card);
    return card;
}

void fit_combo_to_items(QComboBox* c) {
    // A font from a style sheet takes effect when the widget is polished. Measured before that,
    // the names could get widths in the wrong font.
    c->ensurePolished();
    const QFontMetrics fm(c->font());
    int widest = 0;
    for (int i = 0; i < c->count(); ++i) {
        widest = std::max(widest, fm.horizontalAdvance(c->itemText(i)));
        c->setItemData(i, c->itemText(i), Qt::ToolTipRole);
    }
    // The size hint is the widest name plus the frame, padding and arrow.
    const int need = c->sizeHint().width();
    // A fixed width sets minimum and maximum alike, so minimumWidth() reads back the width given
    // earlier. A list fixed at 120 px that needs 150 becomes 150; one that needs 100 keeps its
    // 120, so lists never shrink here.
    if (c->minimumWidth() < need) c->setFixedWidth(need);
    // The drop-down is sized apart from the closed list, with two average characters to spare
    // beside the widest name.
    c->view()->setMinimumWidth(std::max(need, widest + 2 * fm.averageCharWidth()));
}

QLabel* add_card_title(QFrame* card, const QString& text) {
    // Expects a card with a QVBoxLayout, as add_card makes it. The title lands below whatever the
    // card already holds, so it is added before the rows.
    auto* lay = static_cast<QVBoxLayout*>(card->layout());
    auto* l = new QLabel(text, card);
    l->setFont(ui_font(10, true));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setStyleSheet(QString("color: %1; background: transparent; border: none;").arg(CYAN));
    l->setContentsMargins(12, 8, 12, 2);
    lay->addWidget(l);
    return l;
}

void paint_colour_button(QPushButton* b, const QString& hex) {
    // Keeps the colour readable from the button itself, without taking the style sheet apart.
    b->setProperty("colour", hex);
    // The hover rule repeats the fill, so the pointer never changes the colour on show. The focus
    // rule has an arg() of its own and starts again at %1.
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

// The button stores no on/off state, so the caller repaints it at each change. While on, its hover
// colour equals its normal one; only the off look answers to the pointer.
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
    // Starts in the off look; if the state is already on, the caller has to paint it afterwards.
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
    // Measured in the button's own font, so setFont has to come first. The 16 px leave 8 on each
    // side of the text.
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
    // Set before the connect below, so showing the stored state does not run on_change. With a
    // null bound the box starts unchecked and reports through on_change alone.
    c->setChecked(bound && *bound);
    c->setCursor(Qt::PointingHandCursor);
    // The lambda keeps the raw pointer, so the bound item must outlive the check box. It is
    // written before on_change runs, which can therefore already read the new state.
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
    // Relies on add_row giving its strip a QHBoxLayout.
    auto* lay = static_cast<QHBoxLayout*>(row->layout());
    lay->addWidget(b);
    lay->addStretch(1);
    return b;
}

QPushButton* make_flat_button(QWidget* parent, const QString& text, const QString& fg, const QString& bg, bool bold,
                          int min_height, int h_padding) {
    auto* b = new QPushButton(text, parent);
    b->setFont(ui_font(10, bold));
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(min_height);
    // The two accent colours have hover shades of their own; any other background turns to BORDER.
    // The comparison is on the text, so the same colour spelled differently counts as another.
    const QString hover = bg == CYAN ? QString("#1a98a8") : (bg == ORANGE ? QString(ORANGE_H) : QString(BORDER));
    // The first arg() call fills %1 to %4 together, and the number then takes %5, the lowest
    // marker left. With h_padding 12 the rule reads "padding: 4px 12px".
    b->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: none; border-radius: 4px; padding: 4px %5px; }"
                             "QPushButton:hover { background: %3; }"
                             "QPushButton:disabled { color: %4; }")
                         .arg(bg, fg, hover, SUBTEXT)
                         .arg(h_padding) +
                     focus_rule("QPushButton"));
    return b;
}

}  // namespace elvarin
