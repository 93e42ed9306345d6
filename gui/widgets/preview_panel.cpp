/*
 * Builds the two halves of a tab, a scrolling column of cards on the left and the preview panel on
 * the right, and adapts them to the room there is. build_tab_body() makes both; once the cards are
 * in, fit_card_column() gives the column its natural width, allow_tab_scrolling() records that
 * width and lets the panel shrink, and fit_card_column_to() then narrows the column from the
 * recorded value. The later steps take just the tab and find the parts by object name, so those
 * names must stay in step. guard_tab_action() stands apart and turns exceptions into status
 * messages.
 */
#include "gui/widgets/preview_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <string>

#include "app/window_fit.h"
#include "app/window_measures.h"
#include "platform/debug_log.h"
#include "gui/widgets/drop_zone.h"
#include "gui/app/main_window.h"
#include "app/palette.h"
#include "gui/widgets/widget_style.h"
#include "i18n/messages.h"
#include "platform/files.h"

namespace elvarin {

namespace {

// Narrowest the settings column gets on a small screen (it scrolls sideways then).
constexpr int CARD_COLUMN_MIN_W = 140;
// Room left above the preview when the panel scrolls to it.
constexpr int PREVIEW_VIEW_MARGIN = 2;

}  // namespace

PreviewPanel::PreviewPanel(QWidget* parent, const QString& main_action, const QString& second_action)
    : QFrame(parent) {
    // The tab functions look up a QFrame by this name and cast it to PreviewPanel unchecked, so no
    // other frame in a tab may carry it.
    setObjectName("rightpanel");
    setStyleSheet(QString("QFrame#rightpanel { background: %1; border: 1px solid %2; }").arg(SIDE, BORDER));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, ROOMY_CHROME.panel_bottom);
    outer->setSpacing(ROOMY_CHROME.panel_spacing);
    // The picture part scrolls on a screen too low for it; the command buttons
    // and the status line below it always stay in view.
    top_scroll_ = new QScrollArea(this);
    top_scroll_->setObjectName("panelscroll");
    top_scroll_->setWidgetResizable(true);
    top_scroll_->setFrameShape(QFrame::NoFrame);
    top_scroll_->setStyleSheet("QScrollArea#panelscroll { background: transparent; border: none; }");
    auto* top = new QWidget(top_scroll_);
    top->setObjectName("panelcontent");
    top->setStyleSheet("QWidget#panelcontent { background: transparent; }");
    auto* lay = new QVBoxLayout(top);
    lay->setContentsMargins(8, 16, 8, 0);
    lay->setSpacing(8);
    top_scroll_->setWidget(top);
    top_scroll_->viewport()->setAutoFillBackground(false);
    // The stretch gives spare height to the picture part; buttons and status line keep the height
    // they need.
    outer->addWidget(top_scroll_, 1);

    drop_zone_ = new DropZone(top);
    auto* dz = new QHBoxLayout();
    dz->setContentsMargins(8, 0, 8, 0);
    dz->addWidget(drop_zone_);
    lay->addLayout(dz);

    auto* title = new QLabel(qs(t("preview_title")), top);
    title->setFont(ui_font(11, true));
    title->setStyleSheet(QString("color: %1; background: transparent; border: none;").arg(CYAN));
    title->setAlignment(Qt::AlignCenter);
    lay->addSpacing(4);
    lay->addWidget(title);

    preview_ = new QLabel(qs(t("preview_placeholder")), top);
    preview_->setObjectName("preview");
    preview_->setFixedSize(PREVIEW_SZ, PREVIEW_SZ);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setFont(ui_font(10));
    preview_->setStyleSheet(
        QString("QLabel#preview { background: #080a0e; border-radius: 6px; color: %1; border: none; }").arg(SUBTEXT));
    lay->addWidget(preview_, 0, Qt::AlignHCenter);

    file_info_ = new QLabel(top);
    file_info_->setFont(ui_font(9));
    file_info_->setWordWrap(true);
    file_info_->setFixedWidth(PREVIEW_SZ);
    file_info_->setAlignment(Qt::AlignCenter);
    file_info_->setStyleSheet(QString("color: %1; background: transparent; border: none;").arg(LABEL));
    lay->addWidget(file_info_, 0, Qt::AlignHCenter);

    lay->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(16, 0, 16, 0);
    buttons->setSpacing(8);
    // The buttons and the status line are children of the panel itself, not of the scrolled
    // content, which keeps them out of the scrolling.
    main_btn_ = action_button(this, main_action, true);
    second_btn_ = action_button(this, second_action, false);
    buttons->addWidget(main_btn_, 1);
    buttons->addWidget(second_btn_, 1);
    outer->addLayout(buttons);

    status_ = new QLabel(this);
    status_->setObjectName("status");
    status_->setFont(ui_font(10));
    status_->setWordWrap(true);
    status_->setStyleSheet(QString("color: %1; background: transparent; border: none;").arg(SUBTEXT));
    status_->setContentsMargins(16, 0, 16, 0);
    outer->addWidget(status_);
    // A new panel demands room for its whole content; allow_scrolling() is what lifts that demand.
    fit_to_content();
}

void PreviewPanel::set_file_info(const QString& text) {
    // Lines break at spaces only; a single word wider than the line (a long
    // file name) is shortened in its middle, with the whole text in the tool tip.
    const QFontMetrics fm(file_info_->font());
    // Splitting at single spaces keeps empty parts, so joining restores runs of spaces and blank
    // lines exactly. Each word is measured alone: in "holiday.png 640 x 480" a file name too wide
    // for the line is shortened while the dimensions stay whole.
    QStringList lines = text.split('\n');
    bool shortened = false;
    for (QString& line : lines) {
        QStringList words = line.split(' ');
        for (QString& w : words) {
            if (fm.horizontalAdvance(w) <= file_info_->width()) continue;
            w = fm.elidedText(w, Qt::ElideMiddle, file_info_->width());
            shortened = true;
        }
        line = words.join(' ');
    }
    file_info_->setText(lines.join('\n'));
    // An empty tool tip clears the one left by an earlier, shortened text.
    file_info_->setToolTip(shortened ? text : QString());
    // The width is fixed, so the height its lines need is known now.
    file_info_->setMinimumHeight(file_info_->heightForWidth(file_info_->width()));
}

void PreviewPanel::fit_to_content() {
    // The scroll area would accept far less by itself; taking over the content's minimum keeps the
    // window from cutting the preview.
    top_scroll_->setMinimumSize(top_scroll_->widget()->minimumSizeHint());
}

void PreviewPanel::allow_scrolling() {
    // Lower, it scrolls; never narrower than the preview and a scroll bar beside it.
    const int bar = top_scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, top_scroll_);
    // Replaces the minimum set by fit_to_content(). The height may drop to nothing, while the
    // width includes the bar so that its appearance does not cover the preview.
    top_scroll_->setMinimumSize(top_scroll_->widget()->minimumSizeHint().width() + bar, 0);
}

void PreviewPanel::set_spacing(int between, int below) {
    // The cast relies on the constructor having given the panel a QVBoxLayout.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->setSpacing(between);
    outer->setContentsMargins(0, 0, 0, below);
}

void PreviewPanel::keep_preview_in_view() {
    QWidget* content = top_scroll_->widget();
    // Pending layout changes are applied first; otherwise the position read below could be the one
    // from before a resize or a text change.
    content->layout()->activate();
    // Measured within the content, so the result does not depend on how far the panel is scrolled
    // at the moment.
    const int top = preview_->mapTo(content, QPoint(0, 0)).y();
    const int view = top_scroll_->viewport()->height();
    top_scroll_->verticalScrollBar()->setValue(
        scroll_to_show(view, content->height(), top, preview_->height(), PREVIEW_VIEW_MARGIN));
}

void PreviewPanel::show_frame(const QPixmap& frame) {
    // setPixmap replaces the holder's picture in place and drops the placeholder text.
    preview_->setPixmap(frame);
}

// Returns the empty column for the caller's cards and hands the new panel back through `panel`.
// Spare width is shared 2 to 3 between column and panel, as far as their minimum widths allow.
QVBoxLayout* build_tab_body(QWidget* tab, PreviewPanel*& panel, const QString& main_action,
                            const QString& second_action) {
    tab->setObjectName("tabpage");
    // Makes the tab paint the background its style sheet names, which a plain QWidget may
    // otherwise leave out.
    tab->setAttribute(Qt::WA_StyledBackground);
    tab->setStyleSheet(QString("QWidget#tabpage { background: %1; }").arg(BG));
    auto* body = new QHBoxLayout(tab);
    body->setContentsMargins(0, ROOMY_CHROME.body_top, 0, 0);
    body->setSpacing(0);

    auto* scroll = new QScrollArea(tab);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setObjectName("cards");
    content->setStyleSheet(QString("QWidget#cards { background: %1; }").arg(BG));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    scroll->setWidget(content);
    scroll->setObjectName("cardscroll");
    body->addWidget(scroll, 2);

    panel = new PreviewPanel(tab, main_action, second_action);
    body->addWidget(panel, 3);
    return column;
}

}  // namespace elvarin

namespace elvarin {

QCheckBox* keep_white_row(QVBoxLayout* card, MainWindow& win) {
    // The callback holds `win` by reference, so the window must outlive the box.
    QCheckBox* box = add_check_row(card, qs(t("checkbox_keep_white")), nullptr, false,
                                [&win](bool on) { win.set_keep_white(on); });
    box->setChecked(win.state().keep_white);
    box->setToolTip(qs(t("tooltip_keep_white")));
    return box;
}

void allow_tab_scrolling(QWidget* tab) {
    // Kept as a property because fit_card_column_to() overwrites the minimum width. This must run
    // after fit_card_column() and before any narrowing, or a wrong width is taken as the natural
    // one.
    if (auto* scroll = tab->findChild<QScrollArea*>("cardscroll"))
        scroll->setProperty("natural_width", scroll->minimumWidth());
    if (auto* panel = tab->findChild<QFrame*>("rightpanel")) static_cast<PreviewPanel*>(panel)->allow_scrolling();
}

void fit_card_column_to(QWidget* tab, int shortfall) {
    auto* scroll = tab->findChild<QScrollArea*>("cardscroll");
    if (!scroll) return;
    const int natural = scroll->property("natural_width").toInt();
    // Zero means that no width was recorded, either because allow_tab_scrolling() has not run or
    // because the column had no minimum yet.
    if (natural <= 0) return;
    // With a natural width of 400, a shortfall of 60 gives 340, one of 300 stops at 140, and a
    // negative one leaves 400. A column naturally narrower than 140 keeps its width: the inner min
    // holds the lower bound at or below the upper, which std::clamp requires. Starting from the
    // natural width each time, repeated calls do not add up.
    scroll->setMinimumWidth(std::clamp(natural - std::max(0, shortfall), std::min(natural, CARD_COLUMN_MIN_W), natural));
    // At its natural width a vertical bar may cover the cards' right margin;
    // only a narrower column needs the sideways bar.
    scroll->setHorizontalScrollBarPolicy(shortfall > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void fit_tab_chrome(QWidget* tab, const ChromeMeasures& m) {
    if (tab->layout()) tab->layout()->setContentsMargins(0, m.body_top, 0, 0);
    if (auto* panel = tab->findChild<QFrame*>("rightpanel"))
        static_cast<PreviewPanel*>(panel)->set_spacing(m.panel_spacing, m.panel_bottom);
}

void keep_tab_preview_in_view(QWidget* tab) {
    if (auto* panel = tab->findChild<QFrame*>("rightpanel")) static_cast<PreviewPanel*>(panel)->keep_preview_in_view();
}

void fit_card_column(QVBoxLayout* column) {
    QWidget* content = column->parentWidget();
    // A scroll area puts its widget inside a viewport, so the area is the grandparent of the
    // content. A column housed in anything else gives null here and is left as it is.
    auto* scroll = content ? qobject_cast<QScrollArea*>(content->parentWidget() ? content->parentWidget()->parentWidget() : nullptr) : nullptr;
    if (!scroll) return;
    // The cards' rows are laid out in fixed widths: the column's natural width
    // holds them (a vertical bar, when the window is low, covers their right margin).
    scroll->setMinimumWidth(content->sizeHint().width());
}

// Runs `body` and keeps its exceptions from reaching Qt's event loop, which does not support them
// passing through. `what` names the action in the log; the user sees only the message.
void guard_tab_action(const char* what, const std::function<void()>& body,
                      const std::function<void(const QString&)>& report) {
    try {
        body();
    } catch (const std::exception& e) {
        // The message may hold bytes that are not valid UTF-8, so it is cleaned before it is
        // shown; the log gets it unchanged.
        report(QString::fromUtf8("⚠  Erreur : ") + qs(sanitize_utf8(e.what())));
        dbg(std::string(what) + ": " + e.what(), "ERR");
    } catch (...) {
        // Something thrown that is not a std::exception has no text to show, hence the question
        // mark.
        report(QString::fromUtf8("⚠  Erreur : ?"));
    }
}

}  // namespace elvarin
