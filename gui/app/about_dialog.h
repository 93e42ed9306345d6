#pragma once
// The About dialog: name, version, product line, the maker's addresses and a
// live update check with its download button.
#include <QDialog>
#include <string>

#include "update/update_check.h"

class QLabel;
class QPushButton;

namespace elvarin {

// The maker's addresses shown in the About rows.
inline constexpr const char* MAKER_WEBSITE = "elvarin.app";
inline constexpr const char* SUPPORT_ADDRESS = "support@elvarin.app";
inline constexpr const char* PRODUCT_LINE = "Castrelle Bundle";

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // Starts a background check; the status line says so until its result.
    void start_check();
    // What the result of a check does to the status line and the buttons.
    void show_result(const UpdateResult& r);

    QLabel* version_line() const { return version_; }
    QLabel* status_line() const { return status_; }
    QPushButton* download_button() const { return download_; }
    QPushButton* recheck_button() const { return recheck_; }
    QPushButton* close_button() const { return close_; }
    QLabel* copyright_line() const { return copyright_; }
    // The address the download button opens (empty until a newer version is found).
    const std::string& download_url() const { return url_; }

signals:
    void check_finished();

private:
    QLabel* version_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* download_ = nullptr;
    QPushButton* recheck_ = nullptr;
    QPushButton* close_ = nullptr;
    QLabel* copyright_ = nullptr;
    std::string url_;
};

// Builds the dialog anew and runs it modally over `parent` until it closes.
void show_about_dialog(QWidget* parent = nullptr);

}  // namespace elvarin
