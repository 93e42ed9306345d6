#pragma once
// The colours of the Animations and Fixed icons tabs and of the batch window:
// the colourise box, the icon colour, the "⇄" sync button and a second colour
// (the effect's or the frame's), the sync note and, in the tabs, the quick
// swatches. The card keeps the two colours and the sync flag in the state
// items it is bound to; what a change then sets off (a refresh) is its
// owner's business.
#include <QString>
#include <array>
#include <functional>
#include <string>

#include "app/colour_sync.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace elvarin {

class Choosers;
struct RowLook;

// The quick colours of both tabs, in their order.
inline constexpr std::array<const char*, 8> QUICK_COLOURS{"#00ccdd", "#ffffff", "#000000", "#ff6600",
                                                          "#ffcc00", "#00ff88", "#ff3366", "#8844ff"};

class ColourCard {
public:
    // The state items the card reads and writes.
    struct Bound {
        bool* tint;
        std::string* icon_hex;
        std::string* second_hex;
        bool* sync;
    };
    // What the boxes and the second colour are called, what the sync note
    // says (none: no note) and the colour chooser's title for each target
    // (none: an untitled chooser).
    struct Texts {
        const char* tint_key;
        const char* second_label_key;
        int second_label_width;
        const char* sync_note_key;
        std::array<const char*, 2> chooser_title_keys;  // by ColourTarget
    };
    // What the controls set off in the owner. Without `quick` there are no
    // quick swatches.
    struct Actions {
        std::function<void(bool)> tint_changed;
        std::function<void(ColourTarget)> pick;
        std::function<void()> toggle_sync;
        std::function<void(const QString& hex)> quick;
    };
    // A framed card with its title (the tabs), or bare rows in the column
    // (the batch window).
    enum class Frame { card, rows };

    // Adds the card to the column.
    void build(QVBoxLayout* column, const RowLook& look, Frame frame, Bound bound, Texts texts, Actions actions);

    // Sync on or off: the button's look and the note follow.
    void set_sync(bool on);
    // Turning sync on gives the second colour the icon's.
    void toggle_sync();
    // A colour chosen in the picker: the icon's keeps a synced second colour
    // with it; a second colour of its own ends the sync.
    void take_picked(ColourTarget target, const std::string& hex);
    // Asks the chooser for the target's colour and takes it; false when the
    // user cancelled.
    bool pick(ColourTarget target, QWidget* parent, Choosers& choosers);
    // Paints both colour buttons and the sync state from the bound items.
    void repaint();

    QCheckBox* tint() const { return tint_; }
    QPushButton* icon_button() const { return icon_btn_; }
    QPushButton* second_button() const { return second_btn_; }
    QPushButton* sync_btn() const { return sync_btn_; }
    QLabel* sync_label() const { return sync_label_; }
    const std::array<QPushButton*, QUICK_COLOURS.size()>& swatches() const { return swatches_; }

private:
    Bound bound_{};
    Texts texts_{};
    QCheckBox* tint_ = nullptr;
    QPushButton* icon_btn_ = nullptr;
    QPushButton* second_btn_ = nullptr;
    QPushButton* sync_btn_ = nullptr;
    QLabel* sync_label_ = nullptr;
    std::array<QPushButton*, QUICK_COLOURS.size()> swatches_{};
};

}  // namespace elvarin
