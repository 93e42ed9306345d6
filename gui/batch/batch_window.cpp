#include "gui/batch/batch_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>

#include "animated/effect_catalogue.h"
#include "gui/animated/export_summary_dialog.h"
#include "app/app_state.h"
#include "gui/widgets/system_choosers.h"
#include "app/colour_sync.h"
#include "platform/debug_log.h"
#include "gui/widgets/dark_style.h"
#include "gui/app/main_window.h"
#include "app/palette.h"
#include "app/preferences.h"
#include "gui/widgets/screen_fit.h"
#include "gui/widgets/widget_style.h"
#include "batch/batch_naming.h"
#include "batch/batch_precheck.h"
#include "batch/contact_sheet.h"
#include "gui/batch/batch_preview_view.h"
#include "gui/batch/existing_files_dialog.h"
#include "gui/batch/progress_window.h"
#include "gui/catalogue/integration_dialog.h"
#include "fixed/frame_catalogue.h"
#include "i18n/messages.h"
#include "platform/settings_file.h"
#include "platform/files.h"

namespace elvarin {

namespace {

constexpr const char* ERR_RED = "#e05050";
constexpr int SLIDER_W = 220;
constexpr int ROW_LABEL_W = 150;
// One wheel notch scrolls the settings by this many pixels.
constexpr int WHEEL_UNIT_PX = 20;

QString whole_px(double v) { return QString::number(static_cast<long long>(v)) + " px"; }
QString whole_percent(double v) { return QString::number(static_cast<long long>(v)) + "%"; }

QLabel* plain_label(QWidget* parent, const QString& text, int pt = 10, bool bold = false, const char* colour = LABEL) {
    auto* l = new QLabel(text, parent);
    l->setFont(ui_font(pt, bold));
    l->setStyleSheet(QString("color: %1; background: transparent;").arg(colour));
    return l;
}

QFrame* border_line(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QString("background: %1; border: none;").arg(BORDER));
    return line;
}

QWidget* hrow(QWidget* parent, QHBoxLayout** out) {
    auto* w = new QWidget(parent);
    w->setStyleSheet("background: transparent;");
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 2, 0, 2);
    h->setSpacing(8);
    *out = h;
    return w;
}

QPushButton* bar_button(QWidget* parent, const QString& text, const QString& fg, const QString& bg, bool bold) {
    return make_flat_button(parent, text, fg, bg, bold, 34, 16);
}

QComboBox* combo(QWidget* parent, int w) {
    auto* c = new QComboBox(parent);
    c->setFont(ui_font(10));
    c->setFixedWidth(w);
    c->setStyleSheet(QString("QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 4px; padding: 2px 8px; }"
                             "QComboBox QAbstractItemView { background: %1; color: %2; selection-background-color: %4; }")
                         .arg(PANEL2, TEXT, BORDER, CYAN) +
                     focus_rule("QComboBox"));
    return c;
}

// The batch's slider look: trough PANEL2 on BG, a 14 px flat handle.
void batch_slider_style(QSlider* s) {
    s->setStyleSheet(QString("QSlider { background: %1; }"
                             "QSlider::groove:horizontal { height: 6px; background: %2; border: none; }"
                             "QSlider::sub-page:horizontal { background: %2; }"
                             "QSlider::add-page:horizontal { background: %2; }"
                             "QSlider::handle:horizontal { background: %3; width: 14px; margin: -4px 0; border: none; }")
                         .arg(BG, PANEL2, CYAN) +
                     focus_rule("QSlider"));
}

}  // namespace

std::string batch_speed_text(double delay) {
    const long long ms = static_cast<long long>(delay);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lldms·%.1ffps", ms, 1000.0 / static_cast<double>(std::max(1LL, ms)));
    return buf;
}

BatchWindow::BatchWindow(MainWindow& main, const std::vector<std::string>& paths)
    : QDialog(&main), main_(main), mode_(main.active_tab() == Tab::fixed ? BatchMode::fixed : BatchMode::anim), files_(paths) {
    qRegisterMetaType<ProgressWindow*>();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setObjectName("batchwin");
    setStyleSheet(QString("QDialog#batchwin { background: %1; }").arg(BG));
    setMinimumSize(1040, 680);
    setSizeGripEnabled(true);

    // The batch settings are a copy taken now; nothing flows back.
    AppState& st = main_.state();
    st.last_batch_list = paths;
    anim_ = batch_anim_from(st.anim.params, st.anim.colour_sync, st.anim.directions, st.anim.variants);
    fixed_ = batch_fixed_from(st.fixed.params);
    fixed_sync_ = false;
    keep_white_on_ = st.keep_white;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(8);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setHandleWidth(4);
    split->setChildrenCollapsible(false);
    split->setStyleSheet(QString("QSplitter::handle { background: %1; }").arg(BG));
    auto* files_pane = new QWidget(split);
    auto* config_pane = new QWidget(split);
    auto* preview_pane = new QFrame(split);
    build_files_pane(files_pane);
    build_config_pane(config_pane);
    build_preview_pane(preview_pane);
    split->addWidget(files_pane);
    split->addWidget(config_pane);
    split->addWidget(preview_pane);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 0);
    split->setSizes({300, 1330 - 300 - 280 - 28, 280});
    root->addWidget(split, 1);

    auto* bar = new QHBoxLayout();
    bar->setSpacing(8);
    cancel_btn_ = bar_button(this, qs(t("common_cancel")), LABEL, PANEL2, false);
    reset_btn_ = bar_button(this, qs(t("batch_reset")), LABEL, PANEL2, false);
    run_btn_ = bar_button(this, QString(), "white", ORANGE, true);
    run_btn_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(cancel_btn_, &QPushButton::clicked, this, [this] { cancel(); });
    connect(reset_btn_, &QPushButton::clicked, this, [this] { reset(); });
    connect(run_btn_, &QPushButton::clicked, this, [this] { run_clicked(); });
    bar->addWidget(cancel_btn_);
    bar->addWidget(reset_btn_);
    bar->addWidget(run_btn_, 1);
    root->addLayout(bar);

    suffix_->setText(qs(mode_ == BatchMode::fixed ? automatic_suffix_fixed(fixed_) : automatic_suffix_anim(anim_)));
    redraw_list();
    update_name_preview();

    // No default button: Enter in the prefix or suffix field only ends the typing.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    fit_to_screen(this, QSize(1330, 820));

    // While the window is open the wheel scrolls its settings, wherever the pointer is.
    qApp->installEventFilter(this);

    if (!files_.empty()) {
        {
            const QSignalBlocker block(list_);
            list_->setCurrentRow(0);
        }
        QTimer::singleShot(150, this, [this] {
            if (!files_.empty()) preview_->load_preview(qs(files_.front()));
        });
    }
}

BatchWindow::~BatchWindow() { release_window(); }

void BatchWindow::build_files_pane(QWidget* pane) {
    pane->setMinimumWidth(200);
    auto* lay = new QVBoxLayout(pane);
    lay->setContentsMargins(4, 4, 8, 4);
    lay->setSpacing(6);
    files_header_ = plain_label(pane, QString(), 10, true, TEXT);
    lay->addWidget(files_header_);
    list_ = new QListWidget(pane);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setFont(ui_font(9));
    list_->setStyleSheet(QString("QListWidget { background: %1; color: %2; border: 1px solid %3; outline: none; }"
                                 "QListWidget::item:selected { color: %4; background: #2a3545; }")
                             .arg(PANEL, TEXT, BORDER, CYAN) +
                         focus_rule("QListWidget"));
    list_->installEventFilter(this);
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { on_listbox_select(); });
    lay->addWidget(list_, 1);
    QHBoxLayout* h = nullptr;
    auto* row = hrow(pane, &h);
    add_btn_ = bar_button(row, qs(t("batch_btn_add")), TEXT, PANEL2, false);
    remove_btn_ = bar_button(row, qs(t("batch_btn_remove")), ERR_RED, PANEL2, false);
    connect(add_btn_, &QPushButton::clicked, this, [this] { add_files(); });
    connect(remove_btn_, &QPushButton::clicked, this, [this] { remove_selected(); });
    h->addWidget(add_btn_);
    h->addWidget(remove_btn_);
    lay->addWidget(row);
}

void BatchWindow::build_config_pane(QWidget* pane) {
    pane->setMinimumWidth(320);
    auto* lay = new QVBoxLayout(pane);
    lay->setContentsMargins(8, 4, 8, 4);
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

    scroll_ = new QScrollArea(pane);
    scroll_->setWidgetResizable(true);  // content as wide as the visible area
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->verticalScrollBar()->setSingleStep(WHEEL_UNIT_PX);
    scroll_->setStyleSheet(QString("QScrollArea { background: %1; border: none; }").arg(BG));
    auto* section = new QWidget();
    section->setObjectName("section");
    section->setStyleSheet(QString("QWidget#section { background: %1; }").arg(BG));
    if (mode_ == BatchMode::fixed) build_fixed_section(section);
    else build_anim_section(section);
    scroll_->setWidget(section);
    lay->addWidget(scroll_, 1);
}

void BatchWindow::build_anim_section(QWidget* section) {
    auto* lay = new QVBoxLayout(section);
    lay->setContentsMargins(0, 0, 12, 8);
    lay->setSpacing(6);
    lay->addWidget(border_line(section));
    lay->addWidget(plain_label(section, qs(t("batch_anim_colors_title")), 10, true, CYAN));

    effect_on_ = check_box(section, qs(t("batch_apply_effect")), &anim_.effect_on, false, [this](bool) {
        suffix_->setText(qs(automatic_suffix_anim(anim_)));
        setting_changed();
    });
    directions_ = check_box(section, qs(t("batch_8dir")), &anim_.rotate, false);
    variants_ = check_box(section, qs(t("batch_variants_3")), &anim_.variants, false);
    lay->addWidget(effect_on_);
    lay->addWidget(directions_);
    lay->addWidget(variants_);
    lay->addWidget(keep_white_check(section));

    QHBoxLayout* h = nullptr;
    auto* fx_row = hrow(section, &h);
    h->addWidget(plain_label(fx_row, qs(t("lbl_effect"))));
    effect_combo_ = combo(fx_row, 160);
    for (const auto& e : EFFECTS) effect_combo_->addItem(qs(effect_display_name(e.name)));
    effect_combo_->setCurrentText(qs(effect_display_name(anim_.effect)));
    fit_combo_to_items(effect_combo_);
    connect(effect_combo_, &QComboBox::textActivated, this, [this](const QString& d) { on_effect_changed(d); });
    h->addWidget(effect_combo_);
    h->addSpacing(12);
    h->addWidget(plain_label(fx_row, qs(t("lbl_style"))));
    style_combo_ = combo(fx_row, 120);
    for (const auto& s : PRESETS) style_combo_->addItem(qs(style_display_name(s.name)));
    style_combo_->setCurrentText(qs(style_display_name(anim_.preset)));
    fit_combo_to_items(style_combo_);
    connect(style_combo_, &QComboBox::textActivated, this, [this](const QString& d) {
        anim_.preset = style_from_display_name(std_string(d));
        setting_changed();
    });
    h->addWidget(style_combo_);
    h->addStretch(1);
    lay->addWidget(fx_row);

    auto slider_row = [&](const QString& text, double* bound, double lo, double hi, QLabel** label_out,
                          QLabel** value_out, std::function<void(double)> on_change) {
        QHBoxLayout* rh = nullptr;
        auto* row = hrow(section, &rh);
        auto* l = plain_label(row, text);
        l->setFixedWidth(ROW_LABEL_W);
        rh->addWidget(l);
        auto* s = add_slider(row, bound, lo, hi, std::move(on_change), SLIDER_W);
        batch_slider_style(s);
        rh->addWidget(s);
        QLabel* v = nullptr;
        if (value_out) {
            v = plain_label(row, QString(), 9, false, CYAN);
            v->setMinimumWidth(90);
            rh->addWidget(v);
            *value_out = v;
        }
        rh->addStretch(1);
        if (label_out) *label_out = l;
        lay->addWidget(row);
        return std::make_pair(row, s);
    };

    speed_ = slider_row(qs(t("lbl_speed")), &anim_.delay, ANIM_DELAY.min, ANIM_DELAY.max, nullptr, &speed_value_,
                        [this](double v) {
                            speed_value_->setText(qs(batch_speed_text(v)));
                            setting_changed();
                        })
                 .second;
    speed_->set_unit(DELAY_STEP_MS);
    speed_value_->setText(qs(batch_speed_text(anim_.delay)));
    margin_ = slider_row(qs(t("lbl_margin_effect")), &anim_.margin, ANIM_MARGIN.min, ANIM_MARGIN.max, nullptr, nullptr,
                         [this](double) { setting_changed(); })
                  .second;
    thickness_ = slider_row(qs(t("lbl_thickness_global")), &anim_.thickness, ANIM_THICKNESS.min, ANIM_THICKNESS.max,
                            nullptr, &thickness_value_,
                            [this](double v) {
                                thickness_value_->setText(whole_px(v));
                                setting_changed();
                            })
                     .second;
    thickness_value_->setText(whole_px(anim_.thickness));
    opacity_ = slider_row(qs(t("lbl_opacity_global")), &anim_.opacity, ANIM_OPACITY.min, ANIM_OPACITY.max, nullptr,
                          &opacity_value_,
                          [this](double v) {
                              opacity_value_->setText(whole_percent(v));
                              setting_changed();
                          })
                   .second;
    opacity_value_->setText(whole_percent(anim_.opacity));

    const EffectRow& row = effect_row(anim_.effect);
    ep1_ = slider_row(qs(param_label(row.ep1.label)), &anim_.ep1, row.ep1.min, row.ep1.max, &ep1_label_, &ep1_value_,
                      [this](double v) {
                          ep1_value_->setText(qs(format_param_value(v, effect_row(anim_.effect).ep1.format)));
                          setting_changed();
                      })
               .second;
    const ParamSpec& ep2_spec = row.has_ep2() ? row.ep2 : ParamSpec{"", 0, 1, 0, ValueFormat::none};
    auto ep2 = slider_row(qs(param_label(ep2_spec.label)), &anim_.ep2, ep2_spec.min, ep2_spec.max, &ep2_label_,
                          &ep2_value_, [this](double v) {
                              ep2_value_->setText(qs(format_param_value(v, effect_row(anim_.effect).ep2.format)));
                              setting_changed();
                          });
    ep2_row_ = ep2.first;
    ep2_ = ep2.second;
    ep1_->set_unit(value_step(row.ep1.format));
    ep2_->set_unit(value_step(ep2_spec.format));
    ep1_value_->setText(qs(format_param_value(anim_.ep1, row.ep1.format)));
    ep2_value_->setText(qs(format_param_value(anim_.ep2, row.ep2.format)));
    ep2_row_->setVisible(row.has_ep2());

    tint_ = check_box(section, qs(t("batch_colorize_icon_full")), &anim_.tint_icon, false, [this](bool) { setting_changed(); });
    lay->addWidget(tint_);

    auto* colours = hrow(section, &h);
    h->addWidget(plain_label(colours, qs(t("lbl_icon"))));
    icon_swatch_ = colour_button(colours, qs(anim_.icon_hex));
    connect(icon_swatch_, &QPushButton::clicked, this, [this] { pick_colour("icon"); });
    h->addWidget(icon_swatch_);
    sync_btn_ = elvarin::sync_button(colours);
    connect(sync_btn_, &QPushButton::clicked, this, [this] { toggle_sync(); });
    h->addWidget(sync_btn_);
    h->addWidget(plain_label(colours, qs(t("lbl_effect"))));
    second_swatch_ = colour_button(colours, qs(anim_.fx_hex));
    connect(second_swatch_, &QPushButton::clicked, this, [this] { pick_colour("fx"); });
    h->addWidget(second_swatch_);
    sync_note_ = plain_label(colours, qs(t("batch_effect_eq_icon")), 9, false, SUBTEXT);
    QFont italic = sync_note_->font();
    italic.setItalic(true);
    sync_note_->setFont(italic);
    h->addWidget(sync_note_);
    h->addStretch(1);
    lay->addWidget(colours);
    paint_swatches();
    lay->addStretch(1);
}

void BatchWindow::build_fixed_section(QWidget* section) {
    auto* lay = new QVBoxLayout(section);
    lay->setContentsMargins(0, 0, 12, 8);
    lay->setSpacing(6);
    lay->addWidget(border_line(section));
    lay->addWidget(plain_label(section, qs(t("batch_frame_colors_title")), 10, true, CYAN));

    QHBoxLayout* h = nullptr;
    auto* type_row = hrow(section, &h);
    auto* tl = plain_label(type_row, qs(t("lbl_frame_type")));
    tl->setFixedWidth(ROW_LABEL_W);
    h->addWidget(tl);
    frame_combo_ = combo(type_row, 240);
    for (const auto& f : FRAME_DESIGNS) frame_combo_->addItem(qs(frame_type_display_name(f.name)));
    frame_combo_->setCurrentText(qs(frame_type_display_name(fixed_.frame_type)));
    fit_combo_to_items(frame_combo_);
    connect(frame_combo_, &QComboBox::textActivated, this, [this](const QString& d) { on_frame_type_changed(d); });
    h->addWidget(frame_combo_);
    h->addStretch(1);
    lay->addWidget(type_row);

    auto slider_row = [&](double* bound, double lo, double hi, QLabel** label_out, QLabel** value_out,
                          std::function<void(double)> on_change) {
        QHBoxLayout* rh = nullptr;
        auto* row = hrow(section, &rh);
        auto* l = plain_label(row, QString());
        l->setFixedWidth(ROW_LABEL_W);
        rh->addWidget(l);
        auto* s = add_slider(row, bound, lo, hi, std::move(on_change), SLIDER_W);
        batch_slider_style(s);
        rh->addWidget(s);
        auto* v = plain_label(row, QString(), 9, false, CYAN);
        v->setMinimumWidth(90);
        rh->addWidget(v);
        rh->addStretch(1);
        *label_out = l;
        *value_out = v;
        lay->addWidget(row);
        return s;
    };
    const FrameRow* row = frame_row(fixed_.frame_type);
    const ParamSpec fp1 = row ? row->fp1 : ParamSpec{"", 0, 100, 3, ValueFormat::px};
    const ParamSpec fp2 = row ? row->fp2 : ParamSpec{"", 0, 100, 2, ValueFormat::px};
    fp1_ = slider_row(&fixed_.fp1, fp1.min, fp1.max, &fp1_label_, &fp1_value_, [this](double v) {
        const FrameRow* r = frame_row(fixed_.frame_type);
        fp1_value_->setText(qs(format_param_value(v, r ? r->fp1.format : ValueFormat::px)));
        preview_->frame_param_refresh();
    });
    fp2_ = slider_row(&fixed_.fp2, fp2.min, fp2.max, &fp2_label_, &fp2_value_, [this](double v) {
        const FrameRow* r = frame_row(fixed_.frame_type);
        fp2_value_->setText(r && r->fp2.present() ? qs(format_param_value(v, r->fp2.format)) : QString());
        preview_->frame_param_refresh();
    });
    QLabel* fp3_label = nullptr;
    fp3_ = slider_row(&fixed_.fp3, FRAME_FP3.min, FRAME_FP3.max, &fp3_label, &fp3_value_, [this](double v) {
        fp3_value_->setText(qs(fp3_value_label(v)));
        preview_->frame_param_refresh();
    });
    fp1_->set_unit(value_step(fp1.format));
    fp2_->set_unit(value_step(fp2.format));
    fp3_label->setText(qs(t("lbl_margin_icon")));
    fp3_value_->setText(qs(fp3_value_label(fixed_.fp3)));
    fp1_label_->setText(qs(param_label(fp1.label)));
    fp2_label_->setText(qs(param_label(fp2.label)));
    fp1_value_->setText(qs(format_param_value(fixed_.fp1, fp1.format)));
    fp2_value_->setText(fp2.present() ? qs(format_param_value(fixed_.fp2, fp2.format)) : QString());

    tint_ = check_box(section, qs(t("batch_colorize_icon_short")), &fixed_.tint, false,
                      [this](bool) { preview_->frame_param_refresh(); });
    lay->addWidget(tint_);

    auto* colours = hrow(section, &h);
    h->addWidget(plain_label(colours, qs(t("lbl_icon"))));
    icon_swatch_ = colour_button(colours, qs(fixed_.icon_hex));
    connect(icon_swatch_, &QPushButton::clicked, this, [this] { pick_colour("icon"); });
    h->addWidget(icon_swatch_);
    sync_btn_ = elvarin::sync_button(colours);
    connect(sync_btn_, &QPushButton::clicked, this, [this] { toggle_sync(); });
    h->addWidget(sync_btn_);
    h->addWidget(plain_label(colours, qs(t("card_frame"))));
    second_swatch_ = colour_button(colours, qs(fixed_.color_hex));
    connect(second_swatch_, &QPushButton::clicked, this, [this] { pick_colour("frame"); });
    h->addWidget(second_swatch_);
    h->addStretch(1);
    lay->addWidget(colours);

    frame_on_ = check_box(section, qs(t("batch_apply_frame")), &fixed_.frame_on, false, [this](bool) {
        suffix_->setText(qs(automatic_suffix_fixed(fixed_)));
        preview_->refresh_preview();
    });
    variants_ = check_box(section, qs(t("batch_variants_ng_b")), &fixed_.variants, false);
    directions_ = check_box(section, qs(t("batch_8dir")), &fixed_.rotate, false);
    lay->addWidget(frame_on_);
    lay->addWidget(variants_);
    lay->addWidget(directions_);
    lay->addWidget(keep_white_check(section));
    paint_swatches();
    lay->addStretch(1);
}

void BatchWindow::build_preview_pane(QWidget* pane) {
    pane->setObjectName("previewpane");
    pane->setMinimumWidth(240);
    pane->setStyleSheet(QString("QFrame#previewpane { background: %1; border: 1px solid %2; }").arg(SIDE, BORDER));
    auto* lay = new QVBoxLayout(pane);
    lay->setContentsMargins(10, 10, 10, 10);
    lay->setSpacing(8);
    lay->addWidget(plain_label(pane, qs(t("batch_preview_title")), 10, true, TEXT), 0, Qt::AlignHCenter);
    preview_ = new BatchPreview(main_, [this] { return snapshot(); },
                                [this]() -> std::optional<QString> {
                                    const auto rows = list_->selectionModel()->selectedRows();
                                    if (rows.size() != 1) return std::nullopt;
                                    const int r = rows.front().row();
                                    if (r < 0 || static_cast<std::size_t>(r) >= files_.size()) return std::nullopt;
                                    return qs(files_[static_cast<std::size_t>(r)]);
                                },
                                [this] { return anim_.delay; }, pane);
    lay->addWidget(preview_, 0, Qt::AlignHCenter);
    lay->addStretch(1);
}

BatchPreviewSnapshot BatchWindow::snapshot() const {
    BatchPreviewSnapshot s;
    s.mode = mode_;
    s.anim = run_params(anim_);
    s.fixed = fixed_;
    s.white = keep_white_on_ ? WhiteDetail::keep : WhiteDetail::clean;
    return s;
}

BatchJob BatchWindow::current_job() const {
    BatchJob job;
    for (const auto& f : files_) job.pictures.push_back(utf8_to_path(f));
    if (!output_folder_.empty()) job.output_folder = utf8_to_path(output_folder_);
    job.prefix = std_string(prefix_->text());
    job.suffix = std_string(suffix_->text());
    job.mode = mode_;
    job.anim = anim_;
    job.fixed = fixed_;
    job.policy = OverwritePolicy::overwrite;
    job.white_detail = keep_white_on_ ? WhiteDetail::keep : WhiteDetail::clean;
    job.contact_sheet = contact_sheet_;
    // The main window's Castrelle-size and keep-frames options, read as the run starts.
    job.apng = main_.state().anim.apng_options();
    return job;
}

void BatchWindow::redraw_list() {
    {
        const QSignalBlocker block(list_);
        list_->clear();
        for (const auto& f : files_) list_->addItem("  " + qs(picture_file_name(utf8_to_path(f))));
    }
    const std::size_t n = files_.size();
    files_header_->setText(qs(t("batch_files_header", {{"n", n}})));
    setWindowTitle(qs(t("batch_win_title", {{"mode", t(mode_ == BatchMode::fixed ? "batch_win_title_fixed" : "batch_win_title_anim")},
                                            {"n", n}})));
    run_btn_->setText(qs(t("batch_launch_btn", {{"n", n}, {"plural", n > 1 ? "s" : ""}})));
}

void BatchWindow::update_name_preview() {
    if (files_.empty()) return;  // keeps its previous text
    name_preview_->setStyleSheet(QString("color: %1; background: transparent;").arg(CYAN));
    name_preview_->setText(qs(output_name_preview(mode_, std_string(prefix_->text()), utf8_to_path(files_.front()),
                                                  std_string(suffix_->text()))));
}

QCheckBox* BatchWindow::keep_white_check(QWidget* section) {
    // The batch's own copy like its other settings; the choice is remembered
    // for the next start all the same.
    keep_white_ = check_box(section, qs(t("checkbox_keep_white")), &keep_white_on_, false, [this](bool on) {
        write_flag_setting(KEEP_WHITE_KEY, on);
        setting_changed();
    });
    keep_white_->setToolTip(qs(t("tooltip_keep_white")));
    return keep_white_;
}

void BatchWindow::setting_changed() {
    if (mode_ == BatchMode::anim && suffix_->text().startsWith("_Elvarin_"))
        suffix_->setText(qs(automatic_suffix_anim(anim_)));
    preview_->refresh_preview();
}

void BatchWindow::on_listbox_select() {
    const auto rows = list_->selectionModel()->selectedRows();
    if (rows.size() == 1) {
        const int r = rows.front().row();
        if (r >= 0 && static_cast<std::size_t>(r) < files_.size()) preview_->load_preview(qs(files_[static_cast<std::size_t>(r)]));
    } else if (rows.size() > 1) {
        preview_->show_placeholder(qs(t("batch_n_selected", {{"n", rows.size()}})));
    }
}

void BatchWindow::add_files() {
    QString dir;
    if (!files_.empty()) dir = qs(path_to_utf8(utf8_to_path(files_.front()).parent_path()));
    const QStringList chosen = main_.choosers().open_files(
        this, QString::fromUtf8("Ajouter des fichiers"), dir,
        QString::fromUtf8("Images (PNG, JPG, SVG) (*.png *.jpg *.jpeg *.webp *.svg)"));
    bool added = false;
    for (const QString& c : chosen) {
        const std::string p = std_string(c);
        if (std::find(files_.begin(), files_.end(), p) != files_.end()) continue;
        files_.push_back(p);
        added = true;
    }
    if (added) redraw_list();
}

void BatchWindow::remove_selected() {
    std::vector<int> rows;
    for (const auto& idx : list_->selectionModel()->selectedRows()) rows.push_back(idx.row());
    if (rows.empty()) return;
    std::sort(rows.rbegin(), rows.rend());
    for (int r : rows)
        if (r >= 0 && static_cast<std::size_t>(r) < files_.size()) files_.erase(files_.begin() + r);
    redraw_list();
    if (files_.empty()) {
        main_.state().last_batch_list.clear();
        preview_->show_placeholder(qs(t("batch_no_file")));
    }
}

void BatchWindow::reset() {
    files_.clear();
    main_.state().last_batch_list.clear();
    preview_->show_placeholder(qs(t("batch_no_file")));
    name_preview_->clear();
    redraw_list();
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

void BatchWindow::on_effect_changed(const QString& display) {
    anim_.effect = effect_from_display_name(std_string(display));
    const EffectRow& row = effect_row(anim_.effect);
    show_param_row(ep1_label_, ep1_, ep1_value_, row.ep1);
    if (row.has_ep2()) {
        show_param_row(ep2_label_, ep2_, ep2_value_, row.ep2);
        ep2_row_->show();
    } else {
        ep2_row_->hide();  // its value stays as it was
    }
    suffix_->setText(qs(automatic_suffix_anim(anim_)));
    setting_changed();
}

void BatchWindow::on_frame_type_changed(const QString& display) {
    fixed_.frame_type = frame_type_from_display_name(std_string(display));
    if (const FrameRow* row = frame_row(fixed_.frame_type)) {
        show_param_row(fp1_label_, fp1_, fp1_value_, row->fp1);
        show_param_row(fp2_label_, fp2_, fp2_value_, row->fp2);
        if (!row->fp2.present()) fp2_value_->clear();
    }
    fp3_->set_value(FRAME_FP3.def);
    fp3_value_->setText(qs(fp3_value_label(fixed_.fp3)));
    if (fixed_.frame_on) suffix_->setText(qs(automatic_suffix_fixed(fixed_)));
    preview_->frame_param_refresh();
}

void BatchWindow::paint_swatches() {
    if (mode_ == BatchMode::anim) {
        paint_colour_button(icon_swatch_, qs(anim_.icon_hex));
        paint_colour_button(second_swatch_, qs(anim_.sync ? anim_.icon_hex : anim_.fx_hex));
        paint_sync_button(sync_btn_, anim_.sync);
        sync_note_->setVisible(anim_.sync);
    } else {
        paint_colour_button(icon_swatch_, qs(fixed_.icon_hex));
        paint_colour_button(second_swatch_, qs(fixed_.color_hex));
        paint_sync_button(sync_btn_, fixed_sync_);
    }
}

void BatchWindow::pick_colour(const QString& target) {
    const bool anim = mode_ == BatchMode::anim;
    std::string& icon = anim ? anim_.icon_hex : fixed_.icon_hex;
    std::string& other = anim ? anim_.fx_hex : fixed_.color_hex;
    const bool for_icon = target == "icon";
    QString title;
    if (anim) title = qs(t(for_icon ? "colorpicker_icon_title" : "colorpicker_effect_title"));
    const auto chosen = main_.choosers().colour(this, title, QColor(qs(for_icon ? icon : other)));
    if (!chosen || !chosen->isValid()) return;
    const std::string hex = std_string(chosen->name(QColor::HexRgb));
    take_picked_colour({&icon, &other, anim ? &anim_.sync : &fixed_sync_}, for_icon, hex);
    paint_swatches();
    if (anim) setting_changed();
    else preview_->immediate_request();
}

void BatchWindow::toggle_sync() {
    const bool anim = mode_ == BatchMode::anim;
    if (anim) toggle_colour_sync({&anim_.icon_hex, &anim_.fx_hex, &anim_.sync});
    else toggle_colour_sync({&fixed_.icon_hex, &fixed_.color_hex, &fixed_sync_});
    paint_swatches();
    if (anim) setting_changed();
    else preview_->immediate_request();
}

void BatchWindow::cancel() {
    preview_->stop_batch_anim();
    close();
}

void BatchWindow::run_clicked() {
    dbg(">>> Lancer cliqué", "BATCH");
    confirm_and_run();
}

void BatchWindow::confirm_and_run() {
    BatchJob job = current_job();
    if (files_.empty()) {
        dbg(">>> confirm: 0 fichiers, mode=" + std::string(mode_name(mode_)), "BATCH");
        return;
    }
    preview_->stop_batch_anim();
    const PrecheckResult check = precheck(job, plan_batch(job));
    for (const auto& line : confirmation_debug_lines(job, check)) dbg(line, "BATCH");
    if (check.affix_error) {
        // A prefix or suffix that would write outside the output folder: say
        // so where the names are shown, and run nothing.
        name_preview_->setStyleSheet(QString("color: %1; background: transparent;").arg(ERR_RED));
        name_preview_->setText(QString::fromUtf8("  ⚠ ") + qs(*check.affix_error));
        return;
    }
    OverwritePolicy policy = OverwritePolicy::overwrite;
    if (check.needs_policy()) {
        QPointer<BatchWindow> self(this);
        const auto& ask = main_.services().ask_existing_files;
        policy = ask ? ask(this, check.existing_names()) : ask_existing_files(this, check.existing_names());
        if (!self) return;  // the window went away during the question
        dbg(policy_debug_line(policy), "BATCH");
        if (policy == OverwritePolicy::cancel || closing_) {
            if (!closing_) activateWindow();
            return;
        }
    }
    job.policy = policy;
    if (mode_ == BatchMode::fixed) dbg(run_fixed_debug_line(job), "BATCH");
    MainWindow* main = &main_;
    release_window();
    close();
    ProgressWindow* progress = start_batch_run(std::move(job), main);
    emit run_started(progress);
}

void BatchWindow::release_window() {
    if (released_) return;
    released_ = true;
    qApp->removeEventFilter(this);
    if (preview_) preview_->stop_batch_anim();
}

void BatchWindow::closeEvent(QCloseEvent* e) {
    closing_ = true;
    release_window();
    QDialog::closeEvent(e);
}

bool BatchWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            remove_selected();
            return true;
        }
    }
    if (event->type() == QEvent::Wheel && !released_ && scroll_) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const int units = wheel->angleDelta().y() / 120;  // truncated toward zero
        QScrollBar* bar = scroll_->verticalScrollBar();
        bar->setValue(bar->value() - units * bar->singleStep());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

BatchWindow* open_batch_with_paths(MainWindow& main, const std::vector<std::string>& paths) {
    dbg("Fenêtre de lot : " + std::to_string(paths.size()) + " image(s)", "BATCH");
    auto* win = new BatchWindow(main, paths);
    win->show();
    win->raise();
    win->activateWindow();
    return win;
}

}  // namespace elvarin
