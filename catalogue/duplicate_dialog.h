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

// Shows the dialog and waits for its answer.
std::string ask_duplicate(QWidget* parent, const std::string& file_name);

}  // namespace elvarin
