// The export summary and the batch summary stand on one window: what that
// window does must hold in both.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>
#include <stdexcept>

#include "gui/animated/export_summary_dialog.h"
#include "gui/batch/batch_summary_dialog.h"
#include "gui/gui_support.h"
#include "i18n/messages.h"

namespace elvarin {
namespace {

using elvarin::testing::q;

TEST(Summaries, BothWindowsShareSizeCentringLocationOpenFolderAndEscape) {
    int asked = 0;
    auto failing = [&](const QString& folder) {
        ++asked;
        EXPECT_EQ(folder, "/tmp/out");
        throw std::runtime_error("no file manager");
    };
    Services services;
    services.open_folder = failing;

    struct Case {
        const char* name;
        std::function<QDialog*()> make;
        std::function<QPushButton*(QDialog*)> open_button;
        QString title;
    };
    const Case cases[] = {
        {"export", [&] { return new ExportSummaryDialog(2, "/tmp/out", {"a.png", "b.png"}, {}, services, nullptr); },
         [](QDialog* d) { return static_cast<ExportSummaryDialog*>(d)->open_folder_button(); },
         q(t("export_summary_title"))},
        {"batch", [&] {
             return new BatchSummaryDialog(2, 2, {}, "/tmp/out", {"a.png", "b.png"}, {}, services, nullptr, nullptr);
         },
         [](QDialog* d) { return static_cast<BatchSummaryDialog*>(d)->open_folder_button(); },
         q(t("batch_summary_title"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked = 0;
        QPointer<QDialog> d = c.make();
        d->show();
        EXPECT_EQ(d->windowTitle(), c.title);
        EXPECT_EQ(d->windowModality(), Qt::ApplicationModal);
        EXPECT_GE(d->width(), 420);
        EXPECT_EQ(d->minimumSize(), d->maximumSize());  // not resizable
        const QRect g = QGuiApplication::primaryScreen()->geometry();
        EXPECT_EQ(d->pos(), QPoint(g.x() + (g.width() - d->width()) / 2, g.y() + (g.height() - d->height()) / 2));

        ASSERT_NE(d->findChild<QLabel*>("folder"), nullptr);
        EXPECT_EQ(d->findChild<QLabel*>("folder")->text(), "/tmp/out");
        ASSERT_NE(d->findChild<QLabel*>("count"), nullptr);

        // A file manager that fails is ignored and the summary stays.
        QPushButton* open = c.open_button(d);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->text(), q(t("export_summary_open_folder")));
        open->click();
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(d->isVisible());

        // Escape closes it, and the closed window goes away.
        QTest::keyClick(d.data(), Qt::Key_Escape);
        EXPECT_TRUE(!d || !d->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(d);
    }
}

}  // namespace
}  // namespace elvarin
