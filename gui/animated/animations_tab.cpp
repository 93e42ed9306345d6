/*
 * Builds the cards of the Animations tab and binds their controls to fields of the main window's
 * state, so the tab keeps no second copy of the settings. A moved control has its bound field
 * written, then its handler rewrites the value label where there is one and asks the window for a
 * preview refresh. Loading a style goes the other way, from a look into the state and then into
 * the controls. Exporting reads the same state and takes one of two paths, a family of files in a
 * folder or a single file. Handlers that convert names, open dialogs or write files run inside
 * guarded().
 */
#include "gui/animated/animations_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <exception>

#include "animated/animated_export.h"
#include "app/tab_looks.h"
#include "gui/animated/export_summary_dialog.h"
#include "gui/widgets/drop_zone.h"
#include "gui/app/main_window.h"
#include "gui/widgets/preview_panel.h"
#include "gui/widgets/setting_rows.h"
#include "gui/widgets/widget_style.h"
#include "i18n/messages.h"
#include "platform/files.h"

namespace elvarin {

namespace {

// Start folder for the file dialogs: with icons/sword.png loaded it gives icons, and with no
// picture an empty string.
QString picture_dir(const AppState& s) {
    return s.picture_path.empty() ? QString() : qs(path_to_utf8(s.picture_path.parent_path()));
}

}  // namespace

// The order matters: build_tab_body has to fill panel_ and build_cards has to fill style_buttons_
// before the connections below dereference their buttons.
AnimationsTab::AnimationsTab(MainWindow& win, QWidget* parent) : QWidget(parent), win_(win) {
    QVBoxLayout* column = build_tab_body(this, panel_, qs(t("btn_create_apng")), qs(t("btn_batch")));
    build_cards(column);
    // The stretch takes up the spare height, so the cards stay packed at the top of the column.
    column->addStretch(1);
    fit_card_column(column);

    connect(panel_->drop_zone(), &DropZone::dropped, this, [this](const QStringList& p) { win_.handle_drop(p); });
    connect(panel_->drop_zone(), &DropZone::clicked, this, [this] { win_.open_file_dialog(); });
    connect(panel_->main_button(), &QPushButton::clicked, this, [this] { create_apng(); });
    connect(panel_->second_button(), &QPushButton::clicked, this, [this] { win_.batch_process(); });
    connect(style_buttons_.save, &QPushButton::clicked, this, [this] { save_style(); });
    connect(style_buttons_.load, &QPushButton::clicked, this, [this] { load_style(); });
}

// Looks the state up in the window at each call, so handlers see what other code has written there
// since.
AnimTabState& AnimationsTab::st() { return win_.state().anim; }

DropZone* AnimationsTab::drop_zone() const { return panel_->drop_zone(); }
QLabel* AnimationsTab::preview_area() const { return panel_->preview(); }
QLabel* AnimationsTab::file_info() const { return panel_->file_info(); }
QPushButton* AnimationsTab::create_button() const { return panel_->main_button(); }
QPushButton* AnimationsTab::batch_button() const { return panel_->second_button(); }

// Creates the controls with the values already in the state. Most of them are stored in members,
// because the handlers, apply_look() and the accessors reach them there later.
void AnimationsTab::build_cards(QVBoxLayout* column) {
    // The rows keep the addresses of these fields. The struct has to stay where it is while the
    // tab lives, which is why apply_look() assigns over it instead of putting another one in its
    // place.
    AnimParams& p = st().params;

    // Card 1: the effect.
    QFrame* card = add_card(column);
    add_card_title(card, qs(t("card_effect_animated")));
    auto* cl = static_cast<QVBoxLayout*>(card->layout());

    effect_on_ = add_check_row(cl, qs(t("checkbox_apply_effect")), &p.effect_on, true, [this](bool) { refresh(); });

    const EffectStyleRow combos = add_effect_style_row(
        cl, CARD_ROW, {60, 148, 40, 100}, p.effect, p.preset,
        [this](const QString& d) { on_effect_display_change(d); }, [this](const QString& d) { on_preset_display_change(d); });
    effect_combo_ = combos.effect;
    style_combo_ = combos.style;

    // The first parameter's label, range, step and number format all depend on the current effect,
    // so its row is built from that effect's catalogue entry.
    const EffectRow& er = effect_row(p.effect);
    SliderRow r = add_slider_row(cl, CARD_ROW, qs(param_label(er.ep1.label)), &p.ep1, er.ep1.min, er.ep1.max,
                                 [this](double) { update_effect_params(); });
    ep1_label_ = r.label;
    ep1_slider_ = r.slider;
    ep1_value_ = r.value;
    ep1_slider_->set_unit(value_step(er.ep1.format));
    ep1_value_->setText(qs(format_param_value(p.ep1, er.ep1.format)));

    // The empty label and the 0 to 1 range only fill the place. The real description is handed to
    // show_param_row() once an effect with a second parameter is chosen or loaded.
    r = add_slider_row(cl, CARD_ROW, "", &p.ep2, 0, 1, [this](double) { update_effect_params(); });
    ep2_row_ = r.row;
    ep2_label_ = r.label;
    ep2_slider_ = r.slider;
    ep2_value_ = r.value;
    ep2_row_->setVisible(false);

    // Card 2: the animation.
    card = add_card(column);
    add_card_title(card, qs(t("card_animation")));
    cl = static_cast<QVBoxLayout*>(card->layout());

    r = add_slider_row(cl, CARD_ROW, qs(t("lbl_speed")), &p.delay, ANIM_DELAY.min, ANIM_DELAY.max,
                       [this](double) { update_delay(); }, ValueLabel::shown, 100);
    speed_slider_ = r.slider;
    speed_value_ = r.value;
    speed_slider_->set_unit(DELAY_STEP_MS);
    speed_value_->setText(qs(delay_value_label(p.delay)));
    // Room is reserved for the labels of the shortest, longest and default delay, so the row need
    // not change width while the slider moves.
    reserve_value_room(speed_value_, {qs(delay_value_label(ANIM_DELAY.min)), qs(delay_value_label(ANIM_DELAY.max)),
                                      qs(delay_value_label(ANIM_DELAY.def))});

    margin_slider_ = add_slider_row(cl, CARD_ROW, qs(t("lbl_margin_effect")), &p.margin, ANIM_MARGIN.min,
                                    ANIM_MARGIN.max, [this](double) { refresh(); }, ValueLabel::none)
                         .slider;

    r = add_slider_row(cl, CARD_ROW, qs(t("lbl_thickness_global")), &p.thickness, ANIM_THICKNESS.min,
                       ANIM_THICKNESS.max, [this](double v) {
                           // The handler finds the label through the member, which is filled only
                           // after add_slider_row() has returned. It must therefore not run while
                           // the row is being built.
                           thickness_value_->setText(qs(thickness_value_label(v)));
                           refresh();
                       }, ValueLabel::shown, 60);
    thickness_slider_ = r.slider;
    thickness_value_ = r.value;
    thickness_value_->setText(qs(thickness_value_label(p.thickness)));

    r = add_slider_row(cl, CARD_ROW, qs(t("lbl_opacity_global")), &p.opacity, ANIM_OPACITY.min, ANIM_OPACITY.max,
                       [this](double v) {
                           opacity_value_->setText(qs(opacity_value_label(v)));
                           refresh();
                       }, ValueLabel::shown, 60);
    opacity_slider_ = r.slider;
    opacity_value_ = r.value;
    opacity_value_->setText(qs(opacity_value_label(p.opacity)));

    // Card 3: colours.
    colours_.build(column, CARD_ROW, ColourCard::Frame::card,
                   {&p.tint_icon, &p.icon_hex, &p.fx_hex, &st().colour_sync},
                   {"checkbox_colorize_icon", "lbl_effect", 45, "sync_lbl_effect_eq_icon",
                    {"colorpicker_icon_title", "colorpicker_effect_title"}},
                   {[this](bool) { refresh(); }, [this](ColourTarget c) { pick_colour(c); },
                    [this] { toggle_colour_sync(); }, [this](const QString& hex) { apply_quick_colour(hex); }});

    // Card 4: what an export writes. These boxes only store their state.
    card = add_card(column);
    add_card_title(card, qs(t("card_export")));
    cl = static_cast<QVBoxLayout*>(card->layout());
    // Captures cl by reference, so the boxes land in the export card, the layout cl points to by
    // now.
    auto add_box = [&](const char* key, bool* bound) { return add_check_row(cl, qs(t(key)), bound, false); };
    keep_frames_ = add_box("checkbox_keep_frames", &st().keep_frames);
    castrelle_ = add_box("checkbox_castrelle_size", &st().castrelle_size);
    directions_ = add_box("checkbox_8directions", &st().directions);
    variants_ = add_box("checkbox_variants", &st().variants);
    // This row gets the window rather than a field of the tab's state, because keep_white lives in
    // the application state and not in AnimTabState.
    keep_white_ = keep_white_row(cl, win_);
    style_buttons_ = add_style_buttons(cl, CARD_ROW);
}

// Common wrapper for the handlers: `what` is a short tag for the action, and any line that
// guard_tab_action() reports ends up in the window's sticky animation status.
void AnimationsTab::guarded(const char* what, const std::function<void()>& body) {
    guard_tab_action(what, body, [this](const QString& line) { win_.set_anim_status_sticky(line); });
}

void AnimationsTab::refresh() { win_.debounced_refresh(); }

// The list gives a translated display name. The effect must be stored before on_effect_change()
// runs, since that method takes it from the state and not from an argument.
void AnimationsTab::on_effect_display_change(const QString& display) {
    guarded("effect", [&] {
        st().params.effect = effect_from_display_name(display.toStdString());
        on_effect_change();
    });
}

// Brings the parameter rows in line with the effect already stored in the state. Code that sets
// the effect itself can call this directly afterwards.
void AnimationsTab::on_effect_change() {
    AnimParams& p = st().params;
    const EffectRow& r = effect_row(p.effect);
    show_param_row(ep1_label_, ep1_slider_, ep1_value_, r.ep1);
    if (r.has_ep2()) {
        show_param_row(ep2_label_, ep2_slider_, ep2_value_, r.ep2);
        ep2_row_->setVisible(true);
    } else {
        // The row is about to be hidden, so its slider goes back to the catalogue default instead
        // of keeping a value chosen for the previous effect.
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

// Formats the values from the state rather than from a slider argument, so both parameter sliders
// and apply_look() can share it. The second label is left alone when the effect has no second
// parameter.
void AnimationsTab::update_effect_params() {
    guarded("ep", [&] {
        const AnimParams& p = st().params;
        const EffectRow& r = effect_row(p.effect);
        ep1_value_->setText(qs(format_param_value(p.ep1, r.ep1.format)));
        if (r.has_ep2()) ep2_value_->setText(qs(format_param_value(p.ep2, r.ep2.format)));
        refresh();
    });
}

// Reads the delay from the state, so it must be stored there before the call; apply_look() does
// this by assigning the parameters first.
void AnimationsTab::update_delay() {
    // No refresh: the preview loop reads the delay at every tick.
    speed_value_->setText(qs(delay_value_label(st().params.delay)));
}

// Writes the label itself, so the text is right whether or not moving the slider from code runs
// the row's handler.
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

// A swatch sets the effect colour, and the icon follows only while the two are linked. With the
// link on, #ff0000 ends up in both fx_hex and icon_hex; with it off, icon_hex keeps its old value.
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

// The preview is refreshed only when the colour card reports a change, so a pick that returns
// false costs no redraw.
void AnimationsTab::pick_colour(ColourTarget target) {
    guarded("pick", [&] {
        if (colours_.pick(target, this, win_.choosers())) refresh();
    });
}

// Directions or variants lead to a folder dialog and a family export, otherwise one file is
// proposed and written. Each path ends in a status line, and a successful export also opens the
// summary.
void AnimationsTab::create_apng() {
    guarded("create_apng", [&] {
        AppState& s = win_.state();
        // Both are needed: the path supplies the names and the start folder, the source image
        // supplies the pixels.
        if (s.picture_path.empty() || s.source.empty()) {
            set_status(qs(t("status_no_image")));
            return;
        }
        const AnimTabState& a = st();
        const std::string base = export_base_name(s.picture_path);
        const std::string slug = animated_file_slug(a.params);

        if (a.directions || a.variants) {
            // The title tells the user how many files to expect: both boxes ticked announce 8
            // directions x 3 variants, one box only its own number.
            QString title = QString::fromUtf8("Dossier de sortie");
            if (a.directions && a.variants) title += " (8 directions x 3 variantes)";
            else if (a.directions) title += " (8 directions)";
            else title += " (3 variantes N/G/B)";
            const auto folder = win_.choosers().folder(&win_, title, picture_dir(s));
            // No value and an empty path are both treated as a cancelled dialog, so an empty
            // folder name never reaches the export.
            if (!folder || folder->isEmpty()) {
                set_status(qs(t("status_export_cancelled")));
                return;
            }
            // The snapshot is taken now: the export runs on these settings whatever happens after.
            const AnimParams snapshot = a.params;
            ExportOutcome out;
            {
                // Lives only in this block, so the wait cursor object is gone before an error or
                // the summary is shown.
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

        // The frames are copied out before the dialog opens, so the export below works on this set
        // and not on one fetched after the user has answered.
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
        // An exception is turned into an error text here, so a thrown failure and a returned one
        // share the message below.
        try {
            out = export_animated_single(frames, utf8_to_path(file->toStdString()), s.picture_path, a.params,
                                         a.apng_options());
        } catch (const std::exception& e) {
            out.error = e.what();
        }
        // An export without an error but also without file names counts as a failure and gets its
        // own text, which also guarantees that front() below has an element.
        if (!out.ok() || out.file_names.empty()) {
            win_.set_anim_status_sticky(QString::fromUtf8("⚠  Erreur : ") +
                                        qs(sanitize_utf8(out.ok() ? std::string("rien n'a été écrit") : out.error)));
            return;
        }
        win_.set_anim_status_sticky(QString::fromUtf8("✓  ") + qs(out.file_names.front()));
        // The folder comes from the outcome, because here the user chose a file and not a folder.
        // The count is 1 for the one animation, while the list carries every name the export
        // returned.
        show_export_summary(1, qs(path_to_utf8(out.folder)), qs_list(out.file_names), out.records, win_.services(), &win_);
    });
}

// The look joins the tab's state with the application-wide keep_white flag. Without a returned
// status the current line stays as it is.
void AnimationsTab::save_style() {
    guarded("save_style", [&] {
        const auto status = save_style_dialog(&win_, win_.choosers(), look_of_anim_tab(st(), win_.state().keep_white),
                                              picture_dir(win_.state()));
        if (status) win_.set_anim_status_sticky(*status);
    });
}

// The look and the status are tested separately, so a message can be shown even when there is
// nothing to apply.
void AnimationsTab::load_style() {
    guarded("load_style", [&] {
        const LoadedStyle loaded = load_style_dialog(&win_, win_.choosers(), BatchMode::anim, picture_dir(win_.state()));
        if (loaded.look) apply_look(*loaded.look);
        if (!loaded.status.isEmpty()) win_.set_anim_status_sticky(loaded.status);
    });
}

// Puts a loaded look into the state and the controls. The keep-frames box is not touched and stays
// as the user left it.
void AnimationsTab::apply_look(const StyleLook& look) {
    AnimTabState& a = st();
    const AnimParams& p = look.anim;
    {
        // The lists show the names; their handlers would put the effect's start values back.
        const QSignalBlocker effect_block(effect_combo_), style_block(style_combo_);
        effect_combo_->setCurrentText(qs(effect_display_name(p.effect)));
        style_combo_->setCurrentText(qs(style_display_name(p.preset)));
    }
    // All parameters are stored before any slider moves, because update_delay(),
    // update_effect_params() and the handlers read them back from the state.
    a.params = p;
    const EffectRow& r = effect_row(p.effect);
    // The row is set up for the new effect first and the loaded value follows; in the other order
    // the effect's start value would replace the loaded one.
    show_param_row(ep1_label_, ep1_slider_, ep1_value_, r.ep1);
    ep1_slider_->set_value(p.ep1);
    if (r.has_ep2()) show_param_row(ep2_label_, ep2_slider_, ep2_value_, r.ep2);
    ep2_slider_->set_value(p.ep2);
    ep2_row_->setVisible(r.has_ep2());
    effect_on_->setChecked(p.effect_on);
    speed_slider_->set_value(p.delay);
    update_delay();
    margin_slider_->set_value(p.margin);
    set_thickness(p.thickness);
    set_opacity(p.opacity);
    colours_.tint()->setChecked(p.tint_icon);
    // The link flag is set before the repaint, so the colour card is drawn from the loaded colours
    // and the loaded link together.
    a.colour_sync = look.anim.sync;
    colours_.repaint();
    // These flags have no direct assignment here: ticking the box is what carries the value into
    // the state bound to it.
    directions_->setChecked(look.anim.rotate);
    variants_->setChecked(look.anim.variants);
    castrelle_->setChecked(look.castrelle_size);
    keep_white_->setChecked(look.keep_white);
    // Comes last so the parameter labels show the final values, and it also requests the preview
    // refresh for the whole look.
    update_effect_params();
}

void AnimationsTab::set_file_info(const QString& text) { panel_->set_file_info(text); }
// Writes straight to the panel. The tab uses it for a missing picture or a cancelled dialog, while
// export results and errors go through the window's sticky status.
void AnimationsTab::set_status(const QString& text) { panel_->status()->setText(text); }
QString AnimationsTab::status() const { return panel_->status()->text(); }
void AnimationsTab::show_preview(const QPixmap& frame) { panel_->show_frame(frame); }

}  // namespace elvarin
