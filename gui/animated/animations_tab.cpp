#include "gui/animated/animations_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "animated/animated_export.h"
#include "gui/animated/export_summary_dialog.h"
#include "gui/widgets/drop_zone.h"
#include "gui/app/main_window.h"
#include "gui/widgets/preview_panel.h"
#include "gui/widgets/widget_style.h"
#include "i18n/messages.h"
#include "platform/files.h"

namespace elvarin {

namespace {

QComboBox* combo(QWidget* parent, int w) {
    auto* c = new QComboBox(parent);
    c->setFixedWidth(w);
    c->setFont(ui_font(10));
    c->setCursor(Qt::PointingHandCursor);
    return c;
}

QHBoxLayout* hbox(QWidget* row) { return static_cast<QHBoxLayout*>(row->layout()); }

QString picture_dir(const AppState& s) {
    return s.picture_path.empty() ? QString() : qs(path_to_utf8(s.picture_path.parent_path()));
}

}  // namespace

AnimationsTab::AnimationsTab(MainWindow& win, QWidget* parent) : QWidget(parent), win_(win) {
    QVBoxLayout* column = build_tab_body(this, panel_, qs(t("btn_create_apng")), qs(t("btn_batch")));
    build_cards(column);
    column->addStretch(1);
    fit_card_column(column);

    connect(panel_->drop_zone(), &DropZone::dropped, this, [this](const QStringList& p) { win_.handle_drop(p); });
    connect(panel_->drop_zone(), &DropZone::clicked, this, [this] { win_.open_file_dialog(); });
    connect(panel_->main_button(), &QPushButton::clicked, this, [this] { create_apng(); });
    connect(panel_->second_button(), &QPushButton::clicked, this, [this] { win_.batch_process(); });
}

AnimTabState& AnimationsTab::st() { return win_.state().anim; }

DropZone* AnimationsTab::drop_zone() const { return panel_->drop_zone(); }
QLabel* AnimationsTab::preview_area() const { return panel_->preview(); }
QLabel* AnimationsTab::file_info() const { return panel_->file_info(); }
QPushButton* AnimationsTab::create_button() const { return panel_->main_button(); }
QPushButton* AnimationsTab::batch_button() const { return panel_->second_button(); }

void AnimationsTab::build_cards(QVBoxLayout* column) {
    AnimParams& p = st().params;

    // Card 1: the effect.
    QFrame* card = add_card(column);
    add_card_title(card, qs(t("card_effect_animated")));
    auto* cl = static_cast<QVBoxLayout*>(card->layout());

    effect_on_ = add_check_row(cl, qs(t("checkbox_apply_effect")), &p.effect_on, true, [this](bool) { refresh(); });

    QWidget* row = add_row(cl);
    hbox(row)->addWidget(make_label(row, qs(t("lbl_effect")), true, false, 60));
    effect_combo_ = combo(row, 148);
    for (const auto& e : EFFECTS) effect_combo_->addItem(qs(effect_display_name(e.name)));
    effect_combo_->setCurrentText(qs(effect_display_name(p.effect)));
    fit_combo_to_items(effect_combo_);
    connect(effect_combo_, &QComboBox::textActivated, this, [this](const QString& d) { on_effect_display_change(d); });
    hbox(row)->addWidget(effect_combo_);
    hbox(row)->addSpacing(10);
    hbox(row)->addWidget(make_label(row, qs(t("lbl_style")), true, false, 40));
    style_combo_ = combo(row, 100);
    for (const auto& s : PRESETS) style_combo_->addItem(qs(style_display_name(s.name)));
    style_combo_->setCurrentText(qs(style_display_name(p.preset)));
    fit_combo_to_items(style_combo_);
    connect(style_combo_, &QComboBox::textActivated, this, [this](const QString& d) { on_preset_display_change(d); });
    hbox(row)->addWidget(style_combo_);
    hbox(row)->addStretch(1);

    const EffectRow& er = effect_row(p.effect);
    row = add_row(cl);
    ep1_label_ = make_label(row, qs(param_label(er.ep1.label)), true, false, 150);
    ep1_slider_ = add_slider(row, &p.ep1, er.ep1.min, er.ep1.max, [this](double) { update_effect_params(); });
    ep1_slider_->set_unit(value_step(er.ep1.format));
    ep1_value_ = make_label(row, qs(format_param_value(p.ep1, er.ep1.format)), false, false, 70);
    hbox(row)->addWidget(ep1_label_);
    hbox(row)->addWidget(ep1_slider_);
    hbox(row)->addWidget(ep1_value_);
    hbox(row)->addStretch(1);

    ep2_row_ = add_row(cl);
    ep2_label_ = make_label(ep2_row_, "", true, false, 150);
    ep2_slider_ = add_slider(ep2_row_, &p.ep2, 0, 1, [this](double) { update_effect_params(); });
    ep2_value_ = make_label(ep2_row_, "", false, false, 70);
    hbox(ep2_row_)->addWidget(ep2_label_);
    hbox(ep2_row_)->addWidget(ep2_slider_);
    hbox(ep2_row_)->addWidget(ep2_value_);
    hbox(ep2_row_)->addStretch(1);
    ep2_row_->setVisible(false);

    // Card 2: the animation.
    card = add_card(column);
    add_card_title(card, qs(t("card_animation")));
    cl = static_cast<QVBoxLayout*>(card->layout());

    row = add_row(cl);
    hbox(row)->addWidget(make_label(row, qs(t("lbl_speed")), true, false, 150));
    speed_slider_ = add_slider(row, &p.delay, ANIM_DELAY.min, ANIM_DELAY.max, [this](double) { update_delay(); });
    speed_slider_->set_unit(DELAY_STEP_MS);
    speed_value_ = make_label(row, qs(delay_value_label(p.delay)), false, false, 100);
    hbox(row)->addWidget(speed_slider_);
    hbox(row)->addWidget(speed_value_);
    hbox(row)->addStretch(1);

    row = add_row(cl);
    hbox(row)->addWidget(make_label(row, qs(t("lbl_margin_effect")), true, false, 150));
    margin_slider_ = add_slider(row, &p.margin, ANIM_MARGIN.min, ANIM_MARGIN.max, [this](double) { refresh(); });
    hbox(row)->addWidget(margin_slider_);
    hbox(row)->addStretch(1);

    row = add_row(cl);
    hbox(row)->addWidget(make_label(row, qs(t("lbl_thickness_global")), true, false, 150));
    thickness_slider_ = add_slider(row, &p.thickness, ANIM_THICKNESS.min, ANIM_THICKNESS.max, [this](double v) {
        thickness_value_->setText(qs(thickness_value_label(v)));
        refresh();
    });
    thickness_value_ = make_label(row, qs(thickness_value_label(p.thickness)), false, false, 60);
    hbox(row)->addWidget(thickness_slider_);
    hbox(row)->addWidget(thickness_value_);
    hbox(row)->addStretch(1);

    row = add_row(cl);
    hbox(row)->addWidget(make_label(row, qs(t("lbl_opacity_global")), true, false, 150));
    opacity_slider_ = add_slider(row, &p.opacity, ANIM_OPACITY.min, ANIM_OPACITY.max, [this](double v) {
        opacity_value_->setText(qs(opacity_value_label(v)));
        refresh();
    });
    opacity_value_ = make_label(row, qs(opacity_value_label(p.opacity)), false, false, 60);
    hbox(row)->addWidget(opacity_slider_);
    hbox(row)->addWidget(opacity_value_);
    hbox(row)->addStretch(1);

    // Card 3: colours.
    colours_.build(column, {&p.tint_icon, &p.icon_hex, &p.fx_hex, &st().colour_sync},
                   {"lbl_effect", 45, "sync_lbl_effect_eq_icon"},
                   {[this](bool) { refresh(); }, [this] { pick_colour("icon"); }, [this] { toggle_colour_sync(); },
                    [this] { pick_colour("fx"); }, [this](const QString& hex) { apply_quick_colour(hex); }});

    // Card 4: what an export writes. These boxes only store their state.
    card = add_card(column);
    add_card_title(card, qs(t("card_export")));
    cl = static_cast<QVBoxLayout*>(card->layout());
    auto add_box = [&](const char* key, bool* bound) { return add_check_row(cl, qs(t(key)), bound, false); };
    keep_frames_ = add_box("checkbox_keep_frames", &st().keep_frames);
    castrelle_ = add_box("checkbox_castrelle_size", &st().castrelle_size);
    directions_ = add_box("checkbox_8directions", &st().directions);
    variants_ = add_box("checkbox_variants", &st().variants);
    keep_white_ = keep_white_row(cl, win_);
}

void AnimationsTab::guarded(const char* what, const std::function<void()>& body) {
    guard_tab_action(what, body, [this](const QString& line) { win_.set_anim_status_sticky(line); });
}

void AnimationsTab::refresh() { win_.debounced_refresh(); }

void AnimationsTab::on_effect_display_change(const QString& display) {
    guarded("effect", [&] {
        st().params.effect = effect_from_display_name(display.toStdString());
        on_effect_change();
    });
}

void AnimationsTab::on_effect_change() {
    AnimParams& p = st().params;
    const EffectRow& r = effect_row(p.effect);
    show_param_row(ep1_label_, ep1_slider_, ep1_value_, r.ep1);
    if (r.has_ep2()) {
        show_param_row(ep2_label_, ep2_slider_, ep2_value_, r.ep2);
        ep2_row_->setVisible(true);
    } else {
        ep2_slider_->set_value(r.ep2.def);
        ep2_row_->setVisible(false);
    }
    // Keep the list in step when the effect was set by code.
    effect_combo_->setCurrentText(qs(effect_display_name(p.effect)));
    refresh();
}

void AnimationsTab::on_preset_display_change(const QString& display) {
    guarded("style", [&] {
        st().params.preset = style_from_display_name(display.toStdString());
        refresh();
    });
}

void AnimationsTab::update_effect_params() {
    guarded("ep", [&] {
        const AnimParams& p = st().params;
        const EffectRow& r = effect_row(p.effect);
        ep1_value_->setText(qs(format_param_value(p.ep1, r.ep1.format)));
        if (r.has_ep2()) ep2_value_->setText(qs(format_param_value(p.ep2, r.ep2.format)));
        refresh();
    });
}

void AnimationsTab::update_delay() {
    // No refresh: the preview loop reads the delay at every tick.
    speed_value_->setText(qs(delay_value_label(st().params.delay)));
}

void AnimationsTab::set_thickness(double v) {
    thickness_slider_->set_value(v);
    thickness_value_->setText(qs(thickness_value_label(v)));
}

void AnimationsTab::set_opacity(double v) {
    opacity_slider_->set_value(v);
    opacity_value_->setText(qs(opacity_value_label(v)));
}

void AnimationsTab::toggle_colour_sync() {
    guarded("sync", [&] {
        colours_.toggle_sync();
        refresh();
    });
}

void AnimationsTab::apply_quick_colour(const QString& hex) {
    guarded("quick", [&] {
        AnimParams& p = st().params;
        p.fx_hex = hex.toStdString();
        paint_colour_button(colours_.second_button(), hex);
        if (st().colour_sync) {
            p.icon_hex = p.fx_hex;
            paint_colour_button(colours_.icon_button(), hex);
        }
        refresh();
    });
}

void AnimationsTab::pick_colour(const QString& target) {
    guarded("pick", [&] {
        AnimParams& p = st().params;
        const bool icon = target == "icon";
        const QString title = qs(t(icon ? "colorpicker_icon_title" : "colorpicker_effect_title"));
        const auto chosen = win_.choosers().colour(this, title, QColor(qs(icon ? p.icon_hex : p.fx_hex)));
        if (!chosen || !chosen->isValid()) return;
        colours_.take_picked(icon, chosen->name(QColor::HexRgb).toStdString());
        refresh();
    });
}

void AnimationsTab::create_apng() {
    guarded("create_apng", [&] {
        AppState& s = win_.state();
        if (s.picture_path.empty() || s.source.empty()) {
            set_status(qs(t("status_no_image")));
            return;
        }
        const AnimTabState& a = st();
        const std::string base = export_base_name(s.picture_path);
        const std::string slug = animated_file_slug(a.params);

        if (a.directions || a.variants) {
            QString title = QString::fromUtf8("Dossier de sortie");
            if (a.directions && a.variants) title += " (8 directions x 3 variantes)";
            else if (a.directions) title += " (8 directions)";
            else title += " (3 variantes N/G/B)";
            const auto folder = win_.choosers().folder(&win_, title, picture_dir(s));
            if (!folder || folder->isEmpty()) {
                set_status(qs(t("status_export_cancelled")));
                return;
            }
            // The snapshot is taken now: the export runs on these settings whatever happens after.
            const AnimParams snapshot = a.params;
            ExportOutcome out;
            {
                WaitCursor busy;
                out = export_animated_family(s.source, s.picture_path, snapshot, a.directions, a.variants,
                                             utf8_to_path(folder->toStdString()), a.apng_options());
            }
            if (!out.ok()) {
                win_.set_anim_status_sticky(QString::fromUtf8("⚠  Erreur : ") + qs(sanitize_utf8(out.error)));
                return;
            }
            const int n = static_cast<int>(out.file_names.size());
            win_.set_anim_status_sticky(QString::fromUtf8("✓  ") + QString::number(n) + " APNG exporte(s)");
            show_export_summary(n, *folder, qs_list(out.file_names), out.records, win_.services(), &win_);
            return;
        }

        const std::vector<Image> frames = win_.current_frames();
        QString proposed = qs(animated_file_name(base, slug, "", ""));
        if (!s.picture_path.empty()) proposed = picture_dir(s) + "/" + proposed;
        const auto file = win_.choosers().save_file(&win_, QString::fromUtf8("Enregistrer l'APNG"), proposed,
                                                    QString::fromUtf8("APNG animé (*.apng);;Tous les fichiers (*)"),
                                                    "apng");
        if (!file || file->isEmpty()) {
            set_status(qs(t("status_export_cancelled")));
            return;
        }
        ExportOutcome out;
        try {
            out = export_animated_single(frames, utf8_to_path(file->toStdString()), s.picture_path, a.params,
                                         a.apng_options());
        } catch (const std::exception& e) {
            out.error = e.what();
        }
        if (!out.ok() || out.file_names.empty()) {
            win_.set_anim_status_sticky(QString::fromUtf8("⚠  Erreur : ") +
                                        qs(sanitize_utf8(out.ok() ? std::string("rien n'a été écrit") : out.error)));
            return;
        }
        win_.set_anim_status_sticky(QString::fromUtf8("✓  ") + qs(out.file_names.front()));
        show_export_summary(1, qs(path_to_utf8(out.folder)), qs_list(out.file_names), out.records, win_.services(), &win_);
    });
}

void AnimationsTab::set_file_info(const QString& text) { panel_->set_file_info(text); }
void AnimationsTab::set_status(const QString& text) { panel_->status()->setText(text); }
QString AnimationsTab::status() const { return panel_->status()->text(); }
void AnimationsTab::show_preview(const QPixmap& frame) { panel_->show_frame(frame); }

}  // namespace elvarin
