#pragma once
// The one question a batch run asks before it writes anything: what to do
// with outputs that already exist.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "batch/batch_job.h"

class QLabel;
class QPushButton;

namespace elvarin {

class ExistingFilesDialog : public QDialog {
    Q_OBJECT
public:
    // `names`: the existing outputs, file names without folder, in list order.
    ExistingFilesDialog(const std::vector<std::string>& names, QWidget* parent);

    // cancel until a button chose otherwise; closing the window keeps cancel.
    OverwritePolicy policy() const { return policy_; }

    QLabel* count_label() const { return count_; }
    QLabel* sample_label() const { return sample_; }
    QPushButton* overwrite_button() const { return overwrite_; }
    QPushButton* skip_button() const { return skip_; }
    QPushButton* cancel_button() const { return cancel_; }

private:
    void choose(OverwritePolicy p);

    OverwritePolicy policy_ = OverwritePolicy::cancel;
    QLabel* count_ = nullptr;
    QLabel* sample_ = nullptr;
    QPushButton* overwrite_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Shows the dialog and waits for its answer (a nested event loop).
OverwritePolicy ask_existing_files(QWidget* parent, const std::vector<std::string>& names);

}  // namespace elvarin
