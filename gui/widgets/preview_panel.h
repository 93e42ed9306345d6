#pragma once
// The body both tabs share: a scrolling column of cards on the left (as wide
// as its rows need) and, on the right, the drop zone, the 300 px preview, the file
// information, the two command buttons and the tab's status line.
#include <QFrame>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QPixmap;

namespace elvarin {

class DropZone;

class PreviewPanel : public QFrame {
public:
    PreviewPanel(QWidget* parent, const QString& main_action, const QString& second_action);

    DropZone* drop_zone() const { return drop_zone_; }
    QLabel* preview() const { return preview_; }
    QLabel* file_info() const { return file_info_; }
    QLabel* status() const { return status_; }
    QPushButton* main_button() const { return main_btn_; }
    QPushButton* second_button() const { return second_btn_; }

    void show_frame(const QPixmap& frame);
    void set_file_info(const QString& text);
    // The picture part is first as large as its content; allow_scrolling lets
    // it shrink and scroll once the window has measured what it would need.
    void fit_to_content();
    void allow_scrolling();
    // The spacing of its parts (see ChromeMeasures).
    void set_spacing(int between, int below);
    // Scrolls the picture part so the preview is whole in view when the
    // panel is too low for all of it.
    void keep_preview_in_view();

private:
    QScrollArea* top_scroll_;
    DropZone* drop_zone_;
    QLabel* preview_;
    QLabel* file_info_;
    QLabel* status_;
    QPushButton* main_btn_;
    QPushButton* second_btn_;
};

// Lays the tab out: returns the left column's layout (cards go there) and
// creates the right panel.
QVBoxLayout* build_tab_body(QWidget* tab, PreviewPanel*& panel, const QString& main_action, const QString& second_action);
class MainWindow;
struct ChromeMeasures;
// The "keep white details" row of a tab's export card, in step with the main
// window's switch.
QCheckBox* keep_white_row(QVBoxLayout* card, MainWindow& win);

// Lets the tab's settings column and picture part shrink and scroll, once the
// window has measured the size at which nothing needs to.
void allow_tab_scrolling(QWidget* tab);
// The settings column keeps the width its rows need, less `shortfall` px (how
// much narrower than that the window is); it scrolls sideways for the rest.
void fit_card_column_to(QWidget* tab, int shortfall);

// The tab's spacing for the window's chrome measures.
void fit_tab_chrome(QWidget* tab, const ChromeMeasures& m);
// The tab's preview whole in view (see PreviewPanel::keep_preview_in_view).
void keep_tab_preview_in_view(QWidget* tab);

// Gives the card column the width its rows need, once the cards are built.
void fit_card_column(QVBoxLayout* column);

// Runs a tab's handler; an error ends up in the tab's status line through
// `report` ("⚠  Erreur : " and its text) and in the debug log under `what`,
// instead of escaping into the event loop.
void guard_tab_action(const char* what, const std::function<void()>& body,
                      const std::function<void(const QString&)>& report);

}  // namespace elvarin
