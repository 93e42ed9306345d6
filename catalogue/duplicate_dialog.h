#pragma once
// The question the catalogue writer asks once per run, when an icon already
// exists in the target library.
#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace elvarin {

class DuplicateDialog : public QDialog {
    Q_OBJECT
public:
    DuplicateDialog(const std::string& file_name, QWidget* parent);

    // "overwrite", "skip" or "cancel"; cancel until a button chose otherwise.
    const std::string& answer() const { return answer_; }

    QLabel* message_label() const { return message_; }
    QPushButton* overwrite_button() const { return overwrite_; }
    QPushButton* skip_button() const { return skip_; }
    QPushButton* cancel_button() const { return cancel_; }

private:
    void choose(const char* answer);

    std::string answer_ = "cancel";
    QLabel* message_ = nullptr;
    QPushButton* overwrite_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Who answers. The default shows the dialog and waits for it; tests install
// their own answer. nullptr restores the dialog.
using DuplicateAsker = std::function<std::string(QWidget* parent, const std::string& file_name)>;
void set_duplicate_asker(DuplicateAsker asker);
std::string ask_duplicate(QWidget* parent, const std::string& file_name);

}  // namespace elvarin
