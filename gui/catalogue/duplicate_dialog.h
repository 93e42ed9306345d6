#pragma once
// The question the catalogue writer asks once per run, when an icon already
// exists in the target library.
#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPushButton;

#include "engine/overwrite_policy.h"

namespace elvarin {

class DuplicateDialog : public QDialog {
    Q_OBJECT
public:
    DuplicateDialog(const std::string& file_name, QWidget* parent);

    // cancel until a button chose otherwise.
    OverwritePolicy answer() const { return answer_; }

    QLabel* message_label() const { return message_; }
    QPushButton* overwrite_button() const { return overwrite_; }
    QPushButton* skip_button() const { return skip_; }
    QPushButton* cancel_button() const { return cancel_; }

private:
    void choose(OverwritePolicy answer);

    OverwritePolicy answer_ = OverwritePolicy::cancel;
    QLabel* message_ = nullptr;
    QPushButton* overwrite_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Shows the dialog and waits for its answer.
OverwritePolicy ask_duplicate(QWidget* parent, const std::string& file_name);

}  // namespace elvarin
