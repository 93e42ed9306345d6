/*
 * Shows the debug log in a window of its own, filtered by level. A sink installed at the first
 * opening passes each logged line to the interface thread, where append_line stores it in the open
 * console and draws it if the chosen level lets it through. Stored lines and drawn text are
 * separate: lines_ keeps hidden lines too, so redraw can rebuild the view when the level changes.
 * The pointer behind open_console decides which window receives lines; closing or hiding clears it
 * before the window is deleted.
 */
#include "gui/app/debug_console_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QThread>
#include <QVBoxLayout>

#include "platform/debug_log.h"
#include "gui/widgets/dark_style.h"
#include "app/palette.h"
#include "gui/widgets/screen_fit.h"
#include "gui/widgets/widget_style.h"

namespace elvarin {

namespace {

// A console left open for a long session keeps the most recent lines only.
constexpr std::size_t MAX_LINES = 20000;

// The one record of which console is open. It also turns null by itself when the window is
// destroyed, for instance together with its parent.
QPointer<DebugConsoleWindow>& open_console() {
    static QPointer<DebugConsoleWindow> console;
    return console;
}

// The sink is installed once and stays: the console it writes to is looked up
// on the interface thread at each line, so opening and closing consoles never
// changes what a worker thread calling dbg might be reading.
void install_sink_once() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    set_debug_console_sink([](const std::string& line, const std::string& level) {
        QCoreApplication* app = QCoreApplication::instance();
        // Lines logged before the application object exists, or after it is gone, are not shown.
        if (!app) return;
        // Copies both strings, because a queued call runs after the references passed to the sink
        // have ended.
        auto append = [line, level] {
            // Nothing may escape from here: the caller is either the code that logged the line or
            // the event loop.
            try {
                if (DebugConsoleWindow* c = open_console().data()) c->append_line(line, level);
            } catch (...) {
            }
        };
        // Widgets belong to the interface thread; a line logged elsewhere is
        // handed over to it.
        if (QThread::currentThread() == app->thread()) append();
        else QMetaObject::invokeMethod(app, append, Qt::QueuedConnection);
    });
}

// The families are tried in order, so a system without Consolas falls to the next name, and the
// monospace hint covers a system with none of them.
QFont console_font() {
    QFont f("Consolas", 9);
    f.setFamilies({"Consolas", "DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono"});
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    return f;
}

}  // namespace

// These texts serve three purposes: the button captions, the end of the object names that
// level_button looks up, and, in lower case, the tags that shows compares.
const std::vector<QString>& DebugConsoleWindow::level_choices() {
    static const std::vector<QString> choices{"ALL", "INFO", "WARN", "ERROR", "BATCH"};
    return choices;
}

QString DebugConsoleWindow::tag_of(const std::string& level) { return QString::fromStdString(level).trimmed().toLower(); }

// The tag must already be in the form tag_of gives, since the comparison is exact. Lines tagged ok
// have a colour but no level button, so they appear under ALL only.
QString DebugConsoleWindow::colour_of(const QString& tag) {
    static const std::vector<std::pair<QString, QString>> colours{
        {"info", "#8aa0b0"}, {"warn", "#e8c040"}, {"error", "#e05050"}, {"batch", "#2ab8c8"}, {"ok", "#4cdf80"}};
    for (const auto& [t, c] : colours)
        if (t == tag) return c;
    return TEXT;
}

// Qt::Window makes this a separate window although it has a parent, which still owns it and
// deletes it with itself.
DebugConsoleWindow::DebugConsoleWindow(QWidget* over) : QWidget(over, Qt::Window) {
    setWindowTitle(QString::fromUtf8("Elvarin — Console Debug"));
    // Closing frees the window and its stored lines; the next opening builds a new, empty console.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("debugconsole");
    // A subclass of QWidget needs this attribute to paint the background set in its style sheet.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString("QWidget#debugconsole { background: %1; }").arg(BG));
    resize(900, 400);
    fit_to_screen(this, size());

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName("consolebar");
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QString("QWidget#consolebar { background: %1; }"
                               "QRadioButton { color: %2; background: transparent; }"
                               // A ring when off, filled when on: either state plain against the bar.
                               "QRadioButton::indicator { width: 10px; height: 10px; border-radius: 7px;"
                               " border: 2px solid %2; background: %1; }"
                               "QRadioButton::indicator:checked { background: %5; border: 2px solid %5; }"
                               "QRadioButton:checked { color: %6; }"
                               "QPushButton { background: %3; color: %2; border: none; border-radius: 4px;"
                               " padding: 3px 12px; }"
                               "QPushButton:hover { background: %4; }")
                           .arg(SIDE, LABEL, PANEL2, PANEL, CYAN, TEXT) + focus_rule("QPushButton"));
    auto* bar_lay = new QHBoxLayout(bar);
    bar_lay->setContentsMargins(10, 6, 10, 6);
    bar_lay->setSpacing(10);
    auto* title = new QLabel("Console Debug", bar);
    title->setFont(ui_font(10, true));
    title->setStyleSheet(QString("color: %1; background: transparent;").arg(CYAN));
    bar_lay->addWidget(title);
    bar_lay->addSpacing(8);

    levels_ = new QButtonGroup(this);
    levels_->setExclusive(true);
    for (const QString& choice : level_choices()) {
        auto* b = new QRadioButton(choice, bar);
        b->setObjectName("level_" + choice);
        b->setFont(ui_font(9));
        // Set before the signal is connected, so the initial choice does not call choose_level
        // while text_ is still null.
        b->setChecked(choice == "ALL");
        levels_->addButton(b);
        bar_lay->addWidget(b);
        // A change of level toggles two buttons, one off and one on; only the one switched on
        // counts.
        connect(b, &QRadioButton::toggled, this, [this, choice](bool on) {
            if (on) choose_level(choice);
        });
    }
    bar_lay->addStretch(1);
    copy_ = new QPushButton("Copier", bar);
    copy_->setFont(ui_font(9));
    clear_ = new QPushButton("Effacer", bar);
    clear_->setFont(ui_font(9));
    bar_lay->addWidget(copy_);
    bar_lay->addWidget(clear_);
    connect(copy_, &QPushButton::clicked, this, [this] { copy_to_clipboard(); });
    connect(clear_, &QPushButton::clicked, this, [this] { clear_lines(); });
    root->addWidget(bar);

    auto* body = new QVBoxLayout();
    body->setContentsMargins(4, 4, 4, 4);
    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    text_->setFont(console_font());
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Bounds the view as MAX_LINES bounds lines_. A log entry with line breaks inside takes
    // several blocks, so the view may drop old entries that lines_ still holds.
    text_->setMaximumBlockCount(static_cast<int>(MAX_LINES) + 1);
    text_->setStyleSheet(QString("QPlainTextEdit { background: #0a0c10; color: %1; border: none; }").arg(TEXT) + focus_rule("QPlainTextEdit"));
    body->addWidget(text_);
    root->addLayout(body, 1);
}

// Clears the record only if it still names this window. After hide_debug_console the deletion
// comes later, and a new console may have been registered by then.
DebugConsoleWindow::~DebugConsoleWindow() {
    if (open_console().data() == this) open_console() = nullptr;
}

// Finds the button by the object name the constructor gave it; null for a text that is not in
// level_choices.
QRadioButton* DebugConsoleWindow::level_button(const QString& choice) const {
    return findChild<QRadioButton*>("level_" + choice);
}

bool DebugConsoleWindow::shows(const QString& tag) const {
    if (chosen_ == "ALL") return true;
    // The program logs its errors as ERR; ERROR shows those too.
    if (chosen_ == "ERROR") return tag == "error" || tag == "err";
    return tag == chosen_.toLower();
}

// Writes through its own cursor, so the user's selection is not used as the insertion point. The
// first line fills the block an empty document already has; later ones open a new block, so there
// is no blank line at the top.
void DebugConsoleWindow::show_line(const Line& l) {
    QTextCharFormat fmt;
    fmt.setForeground(QColor(colour_of(l.tag)));
    QTextCursor cur(text_->document());
    cur.movePosition(QTextCursor::End);
    if (!text_->document()->isEmpty()) cur.insertBlock();
    cur.insertText(l.text, fmt);
}

// Stores the line even when the current level hides it, so that a later change of level can bring
// it back.
void DebugConsoleWindow::append_line(const std::string& line, const std::string& level) {
    lines_.push_back({QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())), tag_of(level)});
    // Drops the oldest entries: at 20001 lines, one is erased from the front.
    if (lines_.size() > MAX_LINES) lines_.erase(lines_.begin(), lines_.begin() + (lines_.size() - MAX_LINES));
    if (!shows(lines_.back().tag)) return;
    show_line(lines_.back());
    if (QScrollBar* sb = text_->verticalScrollBar()) sb->setValue(sb->maximum());
}

// Rebuilds the view from lines_ and ends at the newest line.
void DebugConsoleWindow::redraw() {
    text_->clear();
    for (const Line& l : lines_)
        if (shows(l.tag)) show_line(l);
    if (QScrollBar* sb = text_->verticalScrollBar()) sb->setValue(sb->maximum());
}

void DebugConsoleWindow::clear_lines() {
    lines_.clear();
    text_->clear();
}

// Copies what the view shows, so lines hidden by the level are left out.
void DebugConsoleWindow::copy_to_clipboard() const {
    if (QClipboard* cb = QGuiApplication::clipboard()) cb->setText(text_->toPlainText().trimmed());
}

// chosen_ is set before the button is checked, because checking it emits toggled and calls this
// method again. That inner call finds the same choice and returns, so the view is redrawn once.
void DebugConsoleWindow::choose_level(const QString& choice) {
    if (choice == chosen_) return;
    chosen_ = choice;
    if (QRadioButton* b = level_button(choice); b && !b->isChecked()) b->setChecked(true);
    redraw();
}

void DebugConsoleWindow::closeEvent(QCloseEvent* e) {
    // The window manager's close box: forget the console before it goes.
    if (open_console().data() == this) open_console() = nullptr;
    e->accept();
}

DebugConsoleWindow* show_debug_console(QWidget* over) {
    if (!debug_mode()) return nullptr;
    if (DebugConsoleWindow* c = open_console().data()) {
        c->show();
        c->raise();
        c->activateWindow();
        c->setFocus();
        return c;
    }
    install_sink_once();
    auto* c = new DebugConsoleWindow(over);
    // Registered before the dbg call below, so the opening message already reaches this console.
    open_console() = c;
    c->show();
    dbg("Console debug ouverte", "INFO");
    return c;
}

void hide_debug_console() {
    // Takes a copy before clearing the record: from then on the sink finds no console. hide raises
    // no close event, so the deletion is asked for explicitly, and deferred in case the call comes
    // from the console's own event handling.
    QPointer<DebugConsoleWindow> c = open_console();
    open_console() = nullptr;
    if (!c) return;
    try {
        c->hide();
        c->deleteLater();
    } catch (...) {
    }
}

DebugConsoleWindow* debug_console() { return open_console().data(); }

}  // namespace elvarin
