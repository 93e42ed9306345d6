// Pictures of the Settings and About dialogs for the documentation, written
// only when ELVARIN_SCREENSHOT_DIR names a folder:
//   ELVARIN_SCREENSHOT_DIR=docs build/tests/test_gui --gtest_filter='DialogScreenshots.*'
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPalette>
#include <QSignalSpy>
#include <QStyleFactory>

#include "gui/app/about_dialog.h"
#include "gui/widgets/dark_style.h"
#include "gui/app/settings_dialog.h"
#include "gui/widgets/widget_style.h"
#include "gui/dialogs_support.h"
#include "i18n/lang.h"

namespace elvarin {
namespace {

// The program's dark look for the scope (the test program starts plain).
class ScopedLook {
public:
    ScopedLook() : sheet_(qApp->styleSheet()), palette_(QApplication::palette()) {
        QApplication::setPalette(dark_palette());
        qApp->setStyleSheet(application_style_sheet());
    }
    ~ScopedLook() {
        qApp->setStyleSheet(sheet_);
        QApplication::setPalette(palette_);
    }

private:
    QString sheet_;
    QPalette palette_;
};

QString output_dir() { return qEnvironmentVariable("ELVARIN_SCREENSHOT_DIR"); }

TEST(DialogScreenshots, About) {
    if (output_dir().isEmpty()) GTEST_SKIP() << "ELVARIN_SCREENSHOT_DIR not set";
    ScopedLook look;
    testing::TempDir dir;
    testing::ScopedFeed f(dir, testing::feed("1.0.3"));
    AboutDialog d;
    QSignalSpy done(&d, &AboutDialog::check_finished);
    d.show();
    ASSERT_TRUE(done.wait(20000));
    QApplication::processEvents();
    EXPECT_TRUE(d.grab().save(QDir(output_dir()).filePath("screenshot-about.png"), "PNG"));
}

TEST(DialogScreenshots, Settings) {
    if (output_dir().isEmpty()) GTEST_SKIP() << "ELVARIN_SCREENSHOT_DIR not set";
    ScopedLook look;
    testing::ScopedAppData data;
    const std::string saved = get_current_lang();
    set_lang("en");
    {
        SettingsDialog d;
        d.show();
        // After choosing Français: the hint and the restart offer, in French.
        d.language_list()->setCurrentIndex(0);
        d.choose_language(0);
        QApplication::processEvents();
        EXPECT_TRUE(d.grab().save(QDir(output_dir()).filePath("screenshot-settings.png"), "PNG"));
    }
    set_lang(saved);
}

}  // namespace
}  // namespace elvarin
