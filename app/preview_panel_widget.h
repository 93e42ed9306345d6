#pragma once
// The body both tabs share: a scrolling column of cards on the left (share 2)
// and, on the right (share 3), the drop zone, the 300 px preview, the file
// information, the two command buttons and the tab's status line.
#include <QFrame>
#include <functional>

class QLabel;
class QPushButton;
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

private:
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
// Gives the card column the width its rows need, once the cards are built.
void fit_card_column(QVBoxLayout* column);

// Runs a tab's handler; an error ends up in the tab's status line through
// `report` ("⚠  Erreur : " and its text) and in the debug log under `what`,
// instead of escaping into the event loop.
void guard_tab_action(const char* what, const std::function<void()>& body,
                      const std::function<void(const QString&)>& report);

}  // namespace elvarin
