/*
 * Builds the body of a tab. build_tab_body sets a scrolling card column beside a PreviewPanel and
 * returns the column's layout for the caller to fill; fit_card_column has to come after that
 * filling, because it measures the finished cards. Tab handlers run through guard_tab_action,
 * which turns an exception into a message. Widgets get a Qt parent that deletes them, so the
 * pointers the panel stores are not owning.
 */
#include "app/preview_panel_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>
#include <string>

#include "platform/debug_log.h"
#include "app/drop_zone_widget.h"
#include "app/palette.h"
#include "app/style_widget.h"
#include "i18n/messages.h"
#include "platform/files.h"

namespace elvarin {

PreviewPanel::PreviewPanel(QWidget* parent, const QString& main_action, const QString& second_action)
    : QFrame(parent) {
    setObjectName("rightpanel");
    // Selecting by object name keeps the border off the labels inside, which are QFrames as well
    // and would otherwise inherit the rule.
    setStyleSheet(QString("QFrame#rightpanel { background: %1; border: 1px solid %2; }").arg(SIDE, BORDER));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 16, 8, 12);
    lay->setSpacing(8);

    drop_zone_ = new DropZone(this);
    auto* dz = new QHBoxLayout();
    dz->setContentsMargins(8, 0, 8, 0);
    dz->addWidget(drop_zone_);
    lay->addLayout(dz);

    auto* title = new QLabel(qs(t("preview_title")), this);
    title->setFont(ui_font(11, true));
    title->setStyleSheet(QString("color: %1; background: transparent; border: none;").arg(CYAN));
    title->setAlignment(Qt::AlignCenter);
    lay->addSpacing(4);
    lay->addWidget(title);

    preview_ = new QLabel(qs(t("preview_placeholder")), this);
    preview_->setObjectName("preview");
    // A fixed size keeps the widgets below in place when a frame replaces the placeholder text.
    preview_->setFixedSize(PREVIEW_SZ, PREVIEW_SZ);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setFont(ui_font(10));
    preview_->setStyleSheet(
        QString("QLabel#preview { background: #080a0e; border-radius: 6px; color: %1; border: none; }").arg(SUBTEXT));
    lay->addWidget(preview_, 0, Qt::AlignHCenter);

    file_info_ = new QLabel(this);
    file_info_->setFont(ui_font(9));
    file_info_->setWordWrap(true);
    file_info_->setMaximumWidth(220);
    file_info_->setAlignment(Qt::AlignCenter);
    file_info_->setStyleSheet(QString("color: %1; background: transparent; border: none;").arg(LABEL));
    lay->addWidget(file_info_, 0, Qt::AlignHCenter);

    // Takes up the spare height, so the buttons and the status line stay at the bottom.
    lay->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->setSpacing(8);
    main_btn_ = action_button(this, main_action, true);
    second_btn_ = action_button(this, second_action, false);
    // Equal stretch, together with the Ignored width policy from action_button, halves the row
    // unless one text's minimum width needs more.
    buttons->addWidget(main_btn_, 1);
    buttons->addWidget(second_btn_, 1);
    lay->addLayout(buttons);

    status_ = new QLabel(this);
    status_->setObjectName("status");
    status_->setFont(ui_font(10));
    status_->setWordWrap(true);
    status_->setStyleSheet(QString("color: %1; background: transparent; border: none;").arg(SUBTEXT));
    status_->setContentsMargins(8, 0, 8, 0);
    lay->addWidget(status_);
}

void PreviewPanel::show_frame(const QPixmap& frame) {
    // setPixmap replaces the holder's picture in place and drops the placeholder text.
    preview_->setPixmap(frame);
}

QVBoxLayout* build_tab_body(QWidget* tab, PreviewPanel*& panel, const QString& main_action,
                            const QString& second_action) {
    tab->setObjectName("tabpage");
    // A QWidget subclass does not paint a style sheet background without this attribute.
    tab->setAttribute(Qt::WA_StyledBackground);
    tab->setStyleSheet(QString("QWidget#tabpage { background: %1; }").arg(BG));
    auto* body = new QHBoxLayout(tab);
    body->setContentsMargins(0, 8, 0, 0);
    body->setSpacing(0);

    auto* scroll = new QScrollArea(tab);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setObjectName("cards");
    content->setStyleSheet(QString("QWidget#cards { background: %1; }").arg(BG));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    scroll->setWidget(content);
    scroll->setObjectName("cardscroll");
    // Stretch 2 here against 3 for the panel: of 1000 px the column gets 400, as long as no
    // minimum width asks for more.
    body->addWidget(scroll, 2);

    panel = new PreviewPanel(tab, main_action, second_action);
    body->addWidget(panel, 3);
    return column;
}

}  // namespace elvarin

namespace elvarin {

// setWidget moved the content into the scroll area's viewport, so the scroll area is two parents
// up. A column that is not inside one is left as it is.
void fit_card_column(QVBoxLayout* column) {
    QWidget* content = column->parentWidget();
    auto* scroll = content ? qobject_cast<QScrollArea*>(content->parentWidget() ? content->parentWidget()->parentWidget() : nullptr) : nullptr;
    if (!scroll) return;
    // The cards' rows are laid out in fixed widths; the column never squeezes
    // them. The window is as tall as the screen, so the scroll bar is rare and
    // may then overlap the cards' right margin.
    scroll->setMinimumWidth(content->sizeHint().width());
}

// The body runs at once, on the calling thread. `report` is called from inside the handlers, so it
// must not throw: nothing here would catch that.
void guard_tab_action(const char* what, const std::function<void()>& body,
                      const std::function<void(const QString&)>& report) {
    try {
        body();
    } catch (const std::exception& e) {
        report(QString::fromUtf8("⚠  Erreur : ") + qs(sanitize_utf8(e.what())));
        // The log gets the raw text, while the status line gets the sanitized one.
        dbg(std::string(what) + ": " + e.what(), "ERR");
    } catch (...) {
        // Something thrown that is not a std::exception carries no text to show.
        report(QString::fromUtf8("⚠  Erreur : ?"));
    }
}

}  // namespace elvarin
