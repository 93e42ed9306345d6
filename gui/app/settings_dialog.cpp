/*
 * Builds the modal settings dialog: two framed cards, one for the interface language and one for
 * the batch log preference, above a close button. Both settings take effect the moment they are
 * touched, so closing the dialog, whichever way, neither saves nor undoes anything. A picked
 * language goes through choose_language, which switches it and then offers the restart; the log
 * box, toggled directly or through its label, goes through store_batch_logs to the settings file.
 * The constructor puts the stored values into the widgets before it connects their signals, so
 * opening the dialog changes nothing. show_settings_dialog owns the dialog and allows for its
 * being destroyed while its event loop runs.
 */
#include "gui/app/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/debug_log.h"
#include "gui/widgets/dark_style.h"
#include "gui/widgets/dialog_placement.h"
#include "gui/widgets/screen_fit.h"
#include "app/palette.h"
#include "gui/widgets/widget_style.h"
#include "i18n/lang.h"
#include "i18n/messages.h"
#include "platform/settings_file.h"
#include "gui/update/update_window.h"

namespace elvarin {

namespace {

constexpr int SETTINGS_W = 360;
constexpr int SETTINGS_H = 370;
// In a 360 wide dialog the root margins leave 320 for a card, and the card's own margins at most
// 292 for its contents, so the layout normally keeps a hint under this cap.
constexpr int HINT_WRAP = 300;

// The rule is tied to the object name because QLabel derives from QFrame: a bare QFrame selector
// would draw the border round every label in the card as well. The card always gets a QVBoxLayout,
// which the constructor's cast relies on.
QFrame* settings_card(QWidget* parent, QVBoxLayout* into) {
    auto* card = new QFrame(parent);
    card->setObjectName("settingscard");
    card->setStyleSheet(QString("QFrame#settingscard { background: %1; border: 1px solid %2; border-radius: 6px; }")
                            .arg(PANEL, BORDER));
    auto* lay = new QVBoxLayout(card);
    lay->setContentsMargins(14, 10, 14, 12);
    lay->setSpacing(6);
    into->addWidget(card);
    return card;
}

QLabel* card_heading(QFrame* card, const QString& text) {
    auto* l = new QLabel(text, card);
    l->setFont(ui_font(9, true));
    l->setStyleSheet(QString("color: %1; background: transparent; border: none;").arg(CYAN));
    card->layout()->addWidget(l);
    return l;
}

// The text may be empty: the language hint is created blank and filled once a language is chosen.
QLabel* hint_line(QFrame* card, const QString& text) {
    auto* l = new QLabel(text, card);
    l->setFont(ui_font(8));
    l->setWordWrap(true);
    l->setMaximumWidth(HINT_WRAP);
    l->setStyleSheet(QString("color: %1; background: transparent; border: none;").arg(SUBTEXT));
    card->layout()->addWidget(l);
    return l;
}

// A label that toggles its check box when clicked.
class ToggleLabel : public QLabel {
public:
    // The box is borrowed, not owned, and must live as long as the label can be clicked; here both
    // are children of the same card.
    ToggleLabel(const QString& text, QCheckBox* box, QWidget* parent) : QLabel(text, parent), box_(box) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Qt sends the release to the widget that was pressed even if the pointer has left it, so
        // the rectangle test lets the user cancel by dragging off the label. toggle() emits the
        // box's own signal, so the choice is stored exactly as for a click on the box.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) box_->toggle();
        QLabel::mouseReleaseEvent(e);
    }

private:
    QCheckBox* box_;
};

}  // namespace

SettingsDialog::SettingsDialog(QWidget* parent, std::function<void()> restart) : QDialog(parent) {
    setWindowTitle(qs(t("settings_title")));
    setWindowModality(Qt::ApplicationModal);
    setStyleSheet(QString("QDialog { background: %1; }").arg(BG));
    setFixedSize(SETTINGS_W, SETTINGS_H);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 16, 20, 16);
    root->setSpacing(12);

    auto* heading = new QLabel(qs(t("settings_title")), this);
    heading->setFont(ui_font(16, true));
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QString("color: %1; background: transparent;").arg(CYAN));
    root->addWidget(heading);

    // Language.
    QFrame* lang_card = settings_card(this, root);
    card_heading(lang_card, qs(t("settings_lang_label")));
    langs_ = new QComboBox(lang_card);
    show_current_item(langs_);
    langs_->setEditable(false);
    langs_->setFont(ui_font(10));
    langs_->setMinimumContentsLength(20);
    // The width follows the 20 characters set above instead of the longest entry, so a long
    // language name cannot push the list beyond the fixed dialog.
    langs_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    const std::string current = get_current_lang();
    // Entries are added in the order of SUPPORTED_LANGS, and choose_language uses the list index
    // directly in that array, so the list must not be sorted or given extra entries. If the
    // current language is not among them, the first entry stays selected.
    for (std::size_t i = 0; i < SUPPORTED_LANGS.size(); ++i) {
        langs_->addItem(qs(std::string(lang_name(SUPPORTED_LANGS[i]))), qs(std::string(SUPPORTED_LANGS[i])));
        if (SUPPORTED_LANGS[i] == current) langs_->setCurrentIndex(static_cast<int>(i));
    }
    lang_card->layout()->addWidget(langs_);
    hint_ = hint_line(lang_card, QString());
    restart_ = new QPushButton(qs(t("settings_restart_btn")), lang_card);
    restart_->setFont(ui_font(9, true));
    restart_->setCursor(Qt::PointingHandCursor);
    restart_->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: none; border-radius: 4px;"
                                    " padding: 5px 14px; }")
                                .arg(CYAN, BG) + focus_rule("QPushButton"));
    restart_->hide();
    lang_card->layout()->addWidget(restart_);
    // activated fires only on a user's choice, not on setCurrentIndex. It also fires when the same
    // entry is picked again, which choose_language ignores.
    connect(langs_, &QComboBox::activated, this, [this](int index) { choose_language(index); });
    // The callback moves into the lambda, so the parameter must not be used after this point.
    // Whether it is empty is decided at the click.
    connect(restart_, &QPushButton::clicked, this, [restart = std::move(restart)] {
        if (restart) restart();
        else restart_app();
    });

    // Batch log preference.
    QFrame* log_card = settings_card(this, root);
    // The box's text is long in every language: it goes into a wrapping label
    // beside the box, and a click on it toggles the box like its own text would.
    auto* logs_row = new QHBoxLayout();
    logs_row->setSpacing(8);
    logs_ = new QCheckBox(log_card);
    // The box carries no text of its own, so a screen reader needs this name.
    logs_->setAccessibleName(qs(t("settings_show_logs_label")));
    logs_->setCursor(Qt::PointingHandCursor);
    logs_->setStyleSheet(QString("QCheckBox { background: transparent; border: none; }"
                                 "QCheckBox::indicator { width: 16px; height: 16px; border-radius: 4px;"
                                 " border: 1px solid %1; background: %2; }"
                                 "QCheckBox::indicator:checked { background: %3; border-color: %3; }")
                             .arg(BORDER, PANEL2, CYAN) + focus_rule("QCheckBox::indicator"));
    const ojson s = load_settings();
    const auto it = s.find("show_batch_logs");
    // A missing key or a value of another type counts as off; the type test comes first because
    // get<bool>() throws on anything but a boolean.
    logs_->setChecked(it != s.end() && it->is_boolean() && it->get<bool>());
    logs_label_ = new ToggleLabel(qs(t("settings_show_logs_label")), logs_, log_card);
    logs_label_->setFont(ui_font(9));
    logs_label_->setWordWrap(true);
    logs_label_->setStyleSheet(QString("color: %1; background: transparent; border: none;").arg(TEXT));
    // Top alignment keeps the box level with the label's first line when the text wraps.
    logs_row->addWidget(logs_, 0, Qt::AlignTop);
    logs_row->addWidget(logs_label_, 1);
    // layout() returns a plain QLayout, which has no addLayout; the cast holds because
    // settings_card installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(log_card->layout())->addLayout(logs_row);
    hint_line(log_card, qs(t("settings_show_logs_hint")));
    // Connected after setChecked, so showing the stored value does not write the file again.
    connect(logs_, &QCheckBox::toggled, this, [this](bool on) { store_batch_logs(on); });

    root->addStretch(1);
    close_ = new QPushButton(qs(t("settings_btn_close")), this);
    close_->setFont(ui_font(10));
    // Measured after the font is set: with an average character width of 7 the minimum is 7 * 12 +
    // 24 = 108.
    close_->setMinimumWidth(close_->fontMetrics().averageCharWidth() * 12 + 24);
    close_->setCursor(Qt::PointingHandCursor);
    close_->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: none; border-radius: 4px;"
                                  " padding: 5px 14px; }"
                                  "QPushButton:hover { background: %3; }")
                              .arg(PANEL2, LABEL, PANEL) + focus_rule("QPushButton"));
    // Escape rejects the dialog, which closes it the same way.
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    root->addWidget(close_, 0, Qt::AlignHCenter);

    // Centred in the screen's free area, and never larger than it.
    fit_to_screen(this, size());
}

void SettingsDialog::choose_language(int index) {
    // A combo box reports -1 for no selection, and the cast to size_t below would turn that into a
    // huge index.
    if (index < 0 || index >= static_cast<int>(SUPPORTED_LANGS.size())) return;
    const std::string code(SUPPORTED_LANGS[static_cast<std::size_t>(index)]);
    // Compared with the language in force now, not the one at opening: going from A to B and back
    // to A switches twice, and the restart button stays visible. Only the hint and that button are
    // retranslated here; the other texts keep the language they were built with.
    if (code == get_current_lang()) return;
    set_lang(code);
    // Fetched after the switch, so the hint speaks the newly chosen language.
    hint_->setText(qs(t("settings_lang_hint")));
    restart_->setText(qs(t("settings_restart_btn")));
    restart_->show();
}

void SettingsDialog::store_batch_logs(bool on) {
    update_settings([on](ojson& s) { s["show_batch_logs"] = on; });
    dbg(std::string("Préférence logs batch : ") + (on ? "affichés" : "masqués"));
}

void show_settings_dialog(QWidget* parent, std::function<void()> restart) {
    // On the heap: a restart from inside destroys the main window, and with
    // it this dialog, before the process is replaced.
    QPointer<SettingsDialog> dialog = new SettingsDialog(parent, std::move(restart));
    dialog->exec();
    // The QPointer turns null if the dialog was destroyed during exec(), and deleting null does
    // nothing; a raw pointer would be deleted twice.
    delete dialog.data();
}

}  // namespace elvarin
