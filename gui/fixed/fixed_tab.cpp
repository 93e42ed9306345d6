/*
 * Runs the tab for still icons: cards of frame, colour and export settings, a preview and the PNG
 * export. The widgets are bound to the fixed-tab state held by the main window, and most changes
 * end in schedule_refresh(), which gathers them behind a timer before a preview job starts.
 * change_seq_ counts changes; each request carries its value, so show_fixed_result() can tell
 * whether a sticky status message is still to be kept. Exports read the same parameters directly
 * and do not wait for the preview.
 */
#include "gui/fixed/fixed_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "app/tab_looks.h"
#include "app/window_measures.h"
#include "engine/param_declarations.h"
#include "gui/animated/export_summary_dialog.h"
#include "gui/widgets/drop_zone.h"
#include "gui/app/main_window.h"
#include "app/preview_jobs.h"
#include "gui/widgets/preview_panel.h"
#include "gui/widgets/setting_rows.h"
#include "gui/widgets/widget_style.h"
#include "fixed/fixed_export.h"
#include "fixed/frame_catalogue.h"
#include "i18n/messages.h"
#include "platform/files.h"

namespace elvarin {

namespace {

// Valid only for rows whose layout really is a QHBoxLayout, since the cast is not checked.
QHBoxLayout* hbox(QWidget* row) { return static_cast<QHBoxLayout*>(row->layout()); }

QString value_text(double v, const ParamSpec& row) { return qs(format_param_value(v, row.format)); }

// Gives the style file dialogs the folder of the loaded picture, or an empty string when there is
// none.
QString picture_dir(const AppState& s) {
    return s.picture_path.empty() ? QString() : qs(path_to_utf8(s.picture_path.parent_path()));
}

}  // namespace

// The compute step captures nothing and works only from its request, so edits made meanwhile do
// not reach a job already asked for. The second callback runs guarded and puts the result on the
// panel.
FixedTab::FixedTab(MainWindow& win, QWidget* parent)
    : QWidget(parent),
      win_(win),
      preview_(
          win, [](const FixedRequest& r) { return compute_fixed_preview(r.source, r.params, r.board); },
          [this](FixedPreview& result, const FixedRequest& request) {
              guarded("fixed_preview", [&] { show_fixed_result(result, request); });
          }) {
    QVBoxLayout* column = build_tab_body(this, panel_, qs(t("btn_export_png")), qs(t("btn_batch")));
    build_cards(column);
    column->addStretch(1);
    fit_card_column(column);

    // Must exist before on_frame_type_change() at the end, which reaches schedule_refresh() and
    // starts this timer. Single shot, because each batch of changes starts it anew.
    refresh_timer_ = new QTimer(this);
    refresh_timer_->setSingleShot(true);
    connect(refresh_timer_, &QTimer::timeout, this, [this] { refresh_now(); });

    connect(panel_->drop_zone(), &DropZone::dropped, this, [this](const QStringList& p) { win_.handle_drop(p); });
    connect(panel_->drop_zone(), &DropZone::clicked, this, [this] { win_.open_file_dialog(); });
    connect(panel_->main_button(), &QPushButton::clicked, this, [this] { create_fixed_png(); });
    connect(panel_->second_button(), &QPushButton::clicked, this, [this] { win_.batch_process(); });
    connect(style_buttons_.save, &QPushButton::clicked, this, [this] { save_style(); });
    connect(style_buttons_.load, &QPushButton::clicked, this, [this] { load_style(); });

    // The tab opens on the start type's own row, as if the user had chosen it.
    on_frame_type_change();
}

// The state belongs to the window, so the tab keeps no copy of its own.
FixedTabState& FixedTab::st() { return win_.state().fixed; }
const FixedTabState& FixedTab::st() const { return win_.state().fixed; }

DropZone* FixedTab::drop_zone() const { return panel_->drop_zone(); }
QLabel* FixedTab::preview_area() const { return panel_->preview(); }
QPushButton* FixedTab::export_button() const { return panel_->main_button(); }
QPushButton* FixedTab::batch_button() const { return panel_->second_button(); }

// The rows receive pointers to fields of st().params and write through them. The params object
// must stay at the same address while the tab lives; replacing its contents, as apply_look() does,
// is fine.
void FixedTab::build_cards(QVBoxLayout* column) {
    FixedParams& p = st().params;

    // Card 1: the frame.
    QFrame* card = add_card(column);
    add_card_title(card, qs(t("card_frame")));
    auto* cl = static_cast<QVBoxLayout*>(card->layout());

    frame_on_ = add_check_row(cl, qs(t("checkbox_apply_frame")), &p.frame_on, true,
                           [this](bool on) { on_frame_on_change(on); });

    type_row_ = add_look_row(cl, CARD_ROW);
    type_combo_ = add_labelled_combo(type_row_, CARD_ROW, qs(t("lbl_frame_type")), 60, 200, frame_type_names(),
                                     qs(frame_type_display_name(p.frame_type)),
                                     [this](const QString& d) { on_frame_type_display_change(d); });
    hbox(type_row_)->addStretch(1);

    // Builds one slider row and hands its label, slider and value text back through the reference
    // arguments, so that they can be relabelled when the frame type changes.
    auto slider_row = [&](QLabel*& label, ValueSlider*& slider, QLabel*& value, double* bound, double lo, double hi,
                          std::function<void(double)> on_change) {
        const SliderRow r = add_slider_row(cl, CARD_ROW, "", bound, lo, hi, std::move(on_change));
        label = r.label;
        slider = r.slider;
        value = r.value;
        return r.row;
    };
    // The ranges follow the frame type (on_frame_type_change); these are the start type's.
    const FrameRow* start = frame_row(p.frame_type);
    // An unknown frame type falls back to the ranges of the first design, so the sliders still
    // have bounds to start with.
    const FrameRow& rows = start ? *start : FRAME_DESIGNS.front();
    fp1_row_ = slider_row(fp1_label_, fp1_slider_, fp1_value_, &p.fp1, rows.fp1.min, rows.fp1.max,
                          [this](double) { schedule_refresh(); });
    fp2_row_ = slider_row(fp2_label_, fp2_slider_, fp2_value_, &p.fp2, rows.fp2.min, rows.fp2.max,
                          [this](double) { schedule_refresh(); });
    // The third slider has one range and label for all frame types, and sets its own text here
    // because rewrite_fp_labels() covers only the first two.
    fp3_row_ = slider_row(fp3_label_, fp3_slider_, fp3_value_, &p.fp3, FRAME_FP3.min, FRAME_FP3.max,
                          [this](double v) {
                              fp3_value_->setText(qs(fp3_value_label(v)));
                              schedule_refresh();
                          });
    fp3_label_->setText(qs(std::string(FRAME_FP3_LABEL)));
    fp3_value_->setText(qs(fp3_value_label(p.fp3)));

    // Card 2: colours.
    colours_.build(column, CARD_ROW, ColourCard::Frame::card,
                   {&p.tint, &p.icon_hex, &p.color_hex, &st().colour_sync},
                   {"checkbox_colorize_icon", "card_frame", 80, "sync_lbl_frame_eq_icon",
                    {"colorpicker_icon_title", "colorpicker_frame_title"}},
                   {[this](bool) { schedule_refresh(); }, [this](ColourTarget c) { pick_colour(c); },
                    [this] { toggle_colour_sync(); }, [this](const QString& hex) { apply_quick_colour(hex); }});

    // Card 3: what an export writes.
    card = add_card(column);
    add_card_title(card, qs(t("card_export")));
    cl = static_cast<QVBoxLayout*>(card->layout());
    // These boxes have no change handler: variants and directions affect what an export writes, so
    // ticking them starts no refresh.
    auto add_box = [&](const char* key, bool* bound) { return add_check_row(cl, qs(t(key)), bound, false); };
    variants_ = add_box("checkbox_variants", &p.variants);
    directions_ = add_box("checkbox_8directions", &p.rotate);
    keep_white_ = keep_white_row(cl, win_);
    style_buttons_ = add_style_buttons(cl, CARD_ROW);
}

// Gives guard_tab_action() the sticky status line to report on, so a preview finishing just
// afterwards does not wipe its message.
void FixedTab::guarded(const char* what, const std::function<void()>& body) {
    guard_tab_action(what, body, [this](const QString& line) { set_status_sticky(line); });
}

// Colours and size come from the caller; everything else follows the tab's current parameters.
Image FixedTab::render_icon(const Image& picture, const std::optional<std::string>& icon_colour,
                           const std::optional<std::string>& frame_colour, int size) const {
    return fixed_render(picture, st().params, icon_colour, frame_colour, size);
}

// ---- style files ----

void FixedTab::save_style() {
    guarded("save_style", [&] {
        const auto status = save_style_dialog(&win_, win_.choosers(), look_of_fixed_tab(st(), win_.state().keep_white),
                                              picture_dir(win_.state()));
        // No status means there is nothing to report, and the line keeps its text.
        if (status) set_status_sticky(*status);
    });
}

void FixedTab::load_style() {
    guarded("load_style", [&] {
        const LoadedStyle loaded = load_style_dialog(&win_, win_.choosers(), BatchMode::fixed, picture_dir(win_.state()));
        // The look and the status are independent: a load may report something without bringing a
        // look to apply.
        if (loaded.look) apply_look(*loaded.look);
        if (!loaded.status.isEmpty()) set_status_sticky(loaded.status);
    });
}

// Puts a loaded look into the state and the widgets. `p` refers to the look and not to
// st().params, so its values survive when the frame type step below puts start values into the
// state.
void FixedTab::apply_look(const StyleLook& look) {
    const FixedParams& p = look.fixed;
    {
        // The list shows the name; its handler would put the type's start values back.
        const QSignalBlocker block(type_combo_);
        type_combo_->setCurrentText(qs(frame_type_display_name(p.frame_type)));
    }
    // Replaces the values in place, so the pointers held by the rows stay valid.
    st().params = p;
    frame_on_->setChecked(p.frame_on);
    // Called directly because setChecked() fires no change when the box was already ticked. It
    // must precede the sliders, whose loaded values would otherwise be overwritten by the type's
    // start values.
    if (p.frame_on) on_frame_type_change();
    fp1_slider_->set_value(p.fp1);
    fp2_slider_->set_value(p.fp2);
    fp3_slider_->set_value(p.fp3);
    // Written by hand, since the refresh below rewrites only the first two value texts.
    fp3_value_->setText(qs(fp3_value_label(p.fp3)));
    colours_.tint()->setChecked(p.tint);
    colours_.repaint();
    variants_->setChecked(p.variants);
    directions_->setChecked(p.rotate);
    keep_white_->setChecked(look.keep_white);
    schedule_refresh();
}

// ---- rows ----

void FixedTab::on_frame_on_change(bool on) {
    guarded("frame_on", [&] {
        if (on) {
            type_row_->setVisible(true);
            // Decides which parameter rows to show, as the second one depends on the type; the
            // other branch can simply hide all three.
            on_frame_type_change();
        } else {
            type_row_->setVisible(false);
            fp1_row_->setVisible(false);
            fp2_row_->setVisible(false);
            fp3_row_->setVisible(false);
        }
        schedule_refresh();
    });
}

void FixedTab::on_frame_type_display_change(const QString& display) {
    guarded("frame_type", [&] {
        // The list holds display names, so the choice is turned back into the type's own name
        // before it is stored.
        st().params.frame_type = frame_type_from_display_name(display.toStdString());
        on_frame_type_change();
    });
}

// Fits the rows to the current frame type: ranges, labels and whether the second parameter is
// shown. An unknown type returns early and leaves the rows as they are.
void FixedTab::on_frame_type_change() {
    FixedParams& p = st().params;
    const FrameRow* r = frame_row(p.frame_type);
    if (!r) return;
    fp1_row_->setVisible(true);
    fp3_row_->setVisible(true);
    show_param_row(fp1_label_, fp1_slider_, fp1_value_, r->fp1);
    const bool second = r->has_fp2();
    show_param_row(fp2_label_, fp2_slider_, fp2_value_, r->fp2);
    // A type without a second parameter keeps no stale number in the hidden row.
    if (!second) fp2_value_->clear();
    fp2_row_->setVisible(second);
    type_combo_->setCurrentText(qs(frame_type_display_name(p.frame_type)));
    schedule_refresh();
}

void FixedTab::rewrite_fp_labels() {
    const FixedParams& p = st().params;
    const FrameRow* r = frame_row(p.frame_type);
    if (!r) return;
    fp1_value_->setText(value_text(p.fp1, r->fp1));
    // Rewritten also while the row is hidden; a type without a second label shows nothing.
    fp2_value_->setText(r->has_fp2() ? value_text(p.fp2, r->fp2) : QString());
}

// ---- preview ----

void FixedTab::schedule_refresh() {
    ++change_seq_;
    rewrite_fp_labels();
    if (win_.state().fixed_refresh_pending) return;
    win_.state().fixed_refresh_pending = true;
    refresh_timer_->start(DEBOUNCE_MS);
}

void FixedTab::refresh_now() {
    // Cleared before the job starts, so that a later change can start the timer again.
    win_.state().fixed_refresh_pending = false;
    emit fixed_refresh_ran();
    guarded("fixed_refresh", [&] { start_preview_job(); });
}

void FixedTab::update_preview() {
    // Called after a picture load: a new picture is news for the status line,
    // and a render of the previous picture still running is no longer wanted.
    ++change_seq_;
    // Skips the timer, so a new picture is rendered without the delay.
    guarded("fixed_preview", [&] { start_preview_job(true); });
}

void FixedTab::start_preview_job(bool new_picture) {
    // With no picture loaded there is nothing to render, and no request is made.
    const AppState& s = win_.state();
    if (s.source.empty()) return;
    // Bundles the picture, the parameters, the checkerboard and the current change number, which
    // comes back with the result.
    FixedRequest r{s.source, st().params, win_.checker_cache().board(PREVIEW_SZ), change_seq_};
    if (new_picture) preview_.request_latest(std::move(r));
    else preview_.request(std::move(r));
}

// A failed render leaves the last good picture on the panel and shows the error, even over a
// sticky message. fixed_preview_ready() is emitted in both cases.
void FixedTab::show_fixed_result(FixedPreview& r, const FixedRequest& request) {
    if (!r.error.empty()) {
        set_status(QString::fromUtf8("⚠ ") + qs(sanitize_utf8(r.error)));
    } else {
        panel_->show_frame(to_pixmap(r.shown));
        // A sticky message set at change 7 locks the line at 7: a preview requested at 7 leaves it
        // alone, and one requested at 8 may replace it.
        if (request.seq > status_lock_seq_) set_status(qs(t("status_preview_updated")));
    }
    emit fixed_preview_ready();
}

// ---- colours ----

void FixedTab::toggle_colour_sync() {
    guarded("sync", [&] {
        colours_.toggle_sync();
        schedule_refresh();
    });
}

void FixedTab::pick_colour(ColourTarget target) {
    guarded("pick", [&] {
        // Refreshes only when pick() reports a new colour, so a dismissed chooser costs no render.
        if (colours_.pick(target, this, win_.choosers())) schedule_refresh();
    });
}

void FixedTab::apply_quick_colour(const QString& hex) {
    guarded("quick", [&] {
        // Writes color_hex only and repaints the matching second button; the icon colour is not
        // set here.
        st().params.color_hex = hex.toStdString();
        paint_colour_button(colours_.second_button(), hex);
        schedule_refresh();
    });
}

// ---- export ----

void FixedTab::create_fixed_png() {
    guarded("create_fixed_png", [&] {
        AppState& s = win_.state();
        if (s.source.empty()) {
            set_status(qs(t("status_no_image")));
            return;
        }
        const FixedParams& p = st().params;
        const std::string stem = fixed_stem(s.picture_path);
        const std::string slug = fixed_frame_slug(p);

        if (p.variants || p.rotate) {
            const auto folder = win_.choosers().folder(&win_, QString::fromUtf8("Dossier de sortie"), QString());
            if (!folder || folder->isEmpty()) {
                set_status(qs(t("status_export_cancelled")));
                return;
            }
            ExportOutcome out;
            {
                // Scoped to the export alone, so the wait cursor is gone before the summary dialog
                // opens.
                WaitCursor busy;
                out = export_fixed_family(s.source, s.picture_path, p, utf8_to_path(folder->toStdString()));
            }
            if (!out.ok()) {
                set_status_sticky(QString::fromUtf8("⚠  Erreur : ") + qs(sanitize_utf8(out.error)));
                return;
            }
            const int n = static_cast<int>(out.file_names.size());
            set_status_sticky(QString::fromUtf8("✓  ") + QString::number(n) + " fichier(s) exporte(s)");
            show_export_summary(n, *folder, qs_list(out.file_names), out.records, win_.services(), &win_);
            return;
        }

        // With stem "icon" and slug "round" the proposal is "icon_round.png", preceded by the
        // picture's folder when one is known.
        QString proposed = qs(stem + "_" + slug + ".png");
        if (!s.picture_path.empty()) proposed = qs(path_to_utf8(s.picture_path.parent_path())) + "/" + proposed;
        const auto file = win_.choosers().save_file(&win_, QString::fromUtf8("Enregistrer le PNG"), proposed,
                                                    QString::fromUtf8("PNG (*.png);;Tous les fichiers (*)"), "png");
        if (!file || file->isEmpty()) {
            set_status(qs(t("status_export_cancelled")));
            return;
        }
        ExportOutcome out;
        try {
            out = export_fixed_single(s.source, utf8_to_path(file->toStdString()), s.picture_path, p);
        } catch (const std::exception& e) {
            // An exception becomes an ordinary error in the outcome, so the single check below
            // handles both kinds of failure.
            out.error = e.what();
        }
        // An export that reports success but names no file counts as a failure too, which also
        // protects the front() call further down.
        if (!out.ok() || out.file_names.empty()) {
            set_status_sticky(QString::fromUtf8("⚠  Erreur : ") +
                              qs(sanitize_utf8(out.ok() ? std::string("rien n'a été écrit") : out.error)));
            return;
        }
        set_status_sticky(QString::fromUtf8("✓  ") + qs(out.file_names.front()));
        show_export_summary(1, qs(path_to_utf8(out.folder)), qs_list(out.file_names), out.records, win_.services(), &win_);
    });
}

void FixedTab::set_file_info(const QString& text) { panel_->set_file_info(text); }
// Leaves the lock alone, so a later preview may replace this text.
void FixedTab::set_status(const QString& text) { panel_->status()->setText(text); }
void FixedTab::set_status_sticky(const QString& text) {
    // Locks the line at the current change: previews already requested cannot overwrite the
    // message, while the next change frees it.
    status_lock_seq_ = change_seq_;
    panel_->status()->setText(text);
}
QString FixedTab::status() const { return panel_->status()->text(); }

}  // namespace elvarin
