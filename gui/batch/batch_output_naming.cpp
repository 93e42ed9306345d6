#include "gui/batch/batch_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStyle>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "batch/batch_naming.h"
#include "batch/contact_sheet.h"
#include "gui/app/main_window.h"
#include "gui/batch/batch_look.h"
#include "gui/batch/batch_preview_view.h"
#include "gui/widgets/dark_style.h"
#include "gui/widgets/system_choosers.h"
#include "gui/widgets/widget_style.h"
#include "i18n/messages.h"
#include "platform/files.h"
#include "platform/settings_file.h"

// Where the outputs go and how they are named: the output folder, prefix and
// suffix with the first output's name as it will be, the contact sheet box,
// and the scroll area holding the mode's settings.
namespace elvarin {

namespace {

// One wheel notch scrolls the settings by this many pixels.
constexpr int WHEEL_UNIT_PX = 20;
// The settings column gives way down to this; beyond, it scrolls sideways.
constexpr int CONFIG_PANE_MIN_W = 240;

}  // namespace

void BatchWindow::build_config_pane(QWidget* pane) {
    // The whole column scrolls, both ways: on a small or scaled screen every
    // field and every value can still be brought into view.
    pane->setMinimumWidth(CONFIG_PANE_MIN_W);
    auto* outer = new QVBoxLayout(pane);
    outer->setContentsMargins(8, 4, 0, 4);
    outer->setSpacing(0);
    scroll_ = new QScrollArea(pane);
    scroll_->setWidgetResizable(true);  // content as wide as the visible area, or wider and scrolled
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->verticalScrollBar()->setSingleStep(WHEEL_UNIT_PX);
    scroll_->setStyleSheet(QString("QScrollArea { background: %1; border: none; }").arg(BG));
    pane = new QWidget();
    pane->setObjectName("settingscolumn");
    pane->setStyleSheet(QString("QWidget#settingscolumn { background: %1; }").arg(BG));
    auto* lay = new QVBoxLayout(pane);
    settings_column_ = lay;
    lay->setContentsMargins(0, 0, 12, 8);
    lay->setSpacing(6);
    lay->addWidget(border_line(pane));
    lay->addWidget(plain_label(pane, qs(t("batch_config_title")), 10, true, TEXT));

    QHBoxLayout* h = nullptr;
    auto* out_row = hrow(pane, &h);
    h->addWidget(plain_label(out_row, qs(t("batch_out_folder"))));
    out_label_ = plain_label(out_row, qs(t("batch_source_folder")), 10, false, SUBTEXT);
    out_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(out_label_, 1);
    auto* browse = bar_button(out_row, qs(t("batch_browse")), TEXT, PANEL2, false);
    browse->setMinimumHeight(28);
    connect(browse, &QPushButton::clicked, this, [this] { browse_output(); });
    h->addWidget(browse);
    lay->addWidget(out_row);

    auto* affix_row = hrow(pane, &h);
    h->addWidget(plain_label(affix_row, qs(t("batch_prefix"))));
    prefix_ = new QLineEdit(affix_row);
    prefix_->setFont(ui_font(10));
    prefix_->setFixedWidth(QFontMetrics(prefix_->font()).horizontalAdvance(QLatin1Char('0')) * 10 + 12);
    h->addWidget(prefix_);
    h->addSpacing(12);
    h->addWidget(plain_label(affix_row, qs(t("batch_suffix"))));
    suffix_ = new QLineEdit(affix_row);
    suffix_->setFont(ui_font(10));
    suffix_->setFixedWidth(QFontMetrics(suffix_->font()).horizontalAdvance(QLatin1Char('0')) * 14 + 12);
    h->addWidget(suffix_);
    h->addStretch(1);
    for (QLineEdit* e : {prefix_, suffix_}) {
        e->setStyleSheet(QString("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 3px; padding: 2px 4px; }")
                             .arg(PANEL2, TEXT, BORDER) +
                         focus_rule("QLineEdit"));
        connect(e, &QLineEdit::textChanged, this, [this] { update_name_preview(); });
    }
    lay->addWidget(affix_row);

    name_preview_ = plain_label(pane, QString(), 9, false, CYAN);
    QFont italic = name_preview_->font();
    italic.setItalic(true);
    name_preview_->setFont(italic);
    lay->addWidget(name_preview_);

    contact_sheet_ = contact_sheet_wanted(load_settings());
    contact_sheet_box_ = check_box(pane, qs(t("batch_contact_sheet")), &contact_sheet_, false, [](bool on) {
        ojson updated = load_settings();
        set_contact_sheet_wanted(updated, on);
        save_settings(updated);  // a failure only reaches the debug log
    });
    lay->addWidget(contact_sheet_box_);
    lay->addWidget(build_files_row(pane));

    put_settings_section(new_settings_section());
    scroll_->setWidget(pane);
    outer->addWidget(scroll_, 1);
    fit_column_to_widest();
}

QWidget* BatchWindow::new_settings_section() {
    auto* section = new QWidget();
    section->setObjectName("section");
    section->setStyleSheet(QString("QWidget#section { background: %1; }").arg(BG));
    build_settings(section);
    return section;
}

void BatchWindow::put_settings_section(QWidget* section) {
    if (section_) {
        settings_column_->replaceWidget(section_, section);
        delete section_;
    } else {
        settings_column_->addWidget(section, 1);
    }
    section_ = section;
}

void BatchWindow::fit_column_to_widest() {
    // Scrolled sideways, a row is seen in parts; each single control though
    // must fit the column whole.
    int widest = 0;
    for (const QWidget* w : scroll_->widget()->findChildren<QWidget*>()) {
        if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QComboBox*>(w))
            widest = std::max(widest, w->sizeHint().width());
    }
    const int bar = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    scroll_->parentWidget()->setMinimumWidth(std::max(CONFIG_PANE_MIN_W, widest + 8 + 12 + bar + 4));
}

void BatchWindow::update_name_preview() {
    if (files_.empty()) return;  // keeps its previous text
    name_preview_->setStyleSheet(QString("color: %1; background: transparent;").arg(CYAN));
    name_preview_->setText(qs(output_name_preview(mode_, std_string(prefix_->text()), utf8_to_path(files_.front()),
                                                  std_string(suffix_->text()))));
}

void BatchWindow::browse_output() {
    const ojson settings = load_settings();
    QString dir;
    if (auto it = settings.find("last_batch_output_dir"); it != settings.end() && it->is_string())
        dir = qs(it->get<std::string>());
    const auto chosen = main_.choosers().folder(this, QString::fromUtf8("Dossier de sortie"), dir);
    if (!chosen || chosen->isEmpty()) return;
    output_folder_ = std_string(*chosen);
    out_label_->setText(*chosen);
    out_label_->setStyleSheet(QString("color: %1; background: transparent;").arg(CYAN));
    // A failure only reaches the debug log.
    update_settings([this](ojson& s) { s["last_batch_output_dir"] = output_folder_; });
}

}  // namespace elvarin
