#pragma once
// The Colors card of the Animations and Fixed icons tabs: the colourise box,
// the icon colour, the "⇄" sync button and a second colour (the effect's or
// the frame's), the sync note under them and the quick swatches. The card
// keeps the two colours and the sync flag in the tab's state items it is
// bound to; what a change then sets off (a refresh) is the tab's business.
#include <QString>
#include <array>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace elvarin {

// The quick colours of both tabs, in their order.
inline constexpr std::array<const char*, 8> QUICK_COLOURS{"#00ccdd", "#ffffff", "#000000", "#ff6600",
                                                          "#ffcc00", "#00ff88", "#ff3366", "#8844ff"};

class ColourCard {
public:
    // The tab's state items the card reads and writes.
    struct Bound {
        bool* tint;
        std::string* icon_hex;
        std::string* second_hex;
        bool* sync;
    };
    // What the second colour is called and what the sync note says.
    struct Texts {
        const char* second_label_key;
        int second_label_width;
        const char* sync_note_key;
    };
    // What the controls set off in the tab.
    struct Actions {
        std::function<void(bool)> tint_changed;
        std::function<void()> pick_icon;
        std::function<void()> toggle_sync;
        std::function<void()> pick_second;
        std::function<void(const QString& hex)> quick;
    };

    // Adds the card to the column.
    void build(QVBoxLayout* column, Bound bound, Texts texts, Actions actions);

    // Sync on or off: the button's look and the note follow.
    void set_sync(bool on);
    // Turning sync on gives the second colour the icon's.
    void toggle_sync();
    // A colour chosen in the picker: the icon's keeps a synced second colour
    // with it; a second colour of its own ends the sync.
    void take_picked(bool icon, const std::string& hex);
    // Paints both colour buttons from the state.
    void repaint();

    QCheckBox* tint() const { return tint_; }
    QPushButton* icon_button() const { return icon_btn_; }
    QPushButton* second_button() const { return second_btn_; }
    QPushButton* sync_btn() const { return sync_btn_; }
    QLabel* sync_label() const { return sync_label_; }
    const std::array<QPushButton*, QUICK_COLOURS.size()>& swatches() const { return swatches_; }

private:
    Bound bound_{};
    const char* sync_note_key_ = "";
    QCheckBox* tint_ = nullptr;
    QPushButton* icon_btn_ = nullptr;
    QPushButton* second_btn_ = nullptr;
    QPushButton* sync_btn_ = nullptr;
    QLabel* sync_label_ = nullptr;
    std::array<QPushButton*, QUICK_COLOURS.size()> swatches_{};
};

}  // namespace elvarin
