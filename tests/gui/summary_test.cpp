// The export summary and the batch summary stand on one window: what that
// window does must hold in both.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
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
#include "gui/widgets/desktop_open.h"
#include "support/test_env.h"
#include "i18n/messages.h"

namespace elvarin {
namespace {

using elvarin::testing::q;

// The failure message over `over`: the reason, the path whole in a
// selectable line, a copy button that puts the path on the clipboard.
void expect_failure_shown(QWidget* over, const QString& reason, const QString& path) {
    QDialog* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "openfailure" && w->isVisible() && w->parentWidget() == over) shown = static_cast<QDialog*>(w);
    ASSERT_NE(shown, nullptr) << "a failed open must not be silent";
    EXPECT_EQ(shown->windowTitle(), q(t("open_failed_title")));
    EXPECT_EQ(shown->findChild<QLabel*>("reason")->text(), reason);
    const auto* line = shown->findChild<QLineEdit*>("path");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), path);
    EXPECT_TRUE(line->isReadOnly());
    QApplication::clipboard()->clear();
    shown->findChild<QPushButton*>("copypath")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), path);
    shown->findChild<QPushButton*>("close")->click();
    EXPECT_FALSE(shown->isVisible());
}

TEST(Summaries, AFailedOpenOfTheFolderOrTheSheetIsSaidWithItsPath) {
    // The desktop's opener gives up after the click (xdg-open: no method available).
    std::vector<std::function<void()>> pending;
    Services services;
    services.open_folder = [&](const QString&, std::function<void()> failed) { pending.push_back(std::move(failed)); };
    services.open_page = services.open_folder;
    const QString page = "/tmp/out/contact_sheet.html";
    BatchSummaryDialog d(2, 2, {}, "/tmp/out", {"a.png", "b.png"}, {}, services, nullptr, nullptr, 0, page);
    d.show();
    // The summary names the sheet's page beside its folder.
    ASSERT_NE(d.sheet_label(), nullptr);
    EXPECT_EQ(d.sheet_label()->text(), q(t("batch_summary_sheet_at", {{"path", page.toStdString()}})));
    EXPECT_TRUE(d.sheet_label()->textInteractionFlags() & Qt::TextSelectableByMouse);
    struct Case {
        QPushButton* button;
        const char* reason_key;
        QString path;
    };
    for (const Case& c : {Case{d.open_folder_button(), "open_failed_folder", "/tmp/out"},
                          Case{d.contact_sheet_button(), "open_failed_page", page}}) {
        ASSERT_NE(c.button, nullptr);
        pending.clear();
        c.button->click();
        ASSERT_EQ(pending.size(), 1u);
        pending.front()();
        expect_failure_shown(&d, q(t(c.reason_key)), c.path);
    }
    // An opener that works says nothing.
    services.open_folder = [](const QString&, const std::function<void()>&) {};
    BatchSummaryDialog quiet(1, 1, {}, "/tmp/out", {"a.png"}, {}, services, nullptr, nullptr);
    quiet.show();
    quiet.open_folder_button()->click();
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->objectName() == "openfailure" && w->isVisible());
}

// The real opener hears xdg-open's verdict: "no method available" (exit 3)
// and an opener that cannot start are failures, a path taken is not.
TEST(Summaries, TheDesktopOpenerReportsWhatXdgOpenSays) {
    testing::TempDir bin;
    const QByteArray saved_path = qgetenv("PATH");
    struct Case {
        const char* script;
        bool fails;
    };
    for (const Case c : {Case{"#!/bin/sh\necho 'xdg-open: no method available' >&2\nexit 3\n", true},
                         Case{"#!/bin/sh\nexit 0\n", false}}) {
        const auto script = bin.path() / "xdg-open";
        testing::write_file(script, c.script);
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        qputenv("PATH", QByteArray::fromStdString(bin.path().string()));
        bool failed = false;
        open_with_desktop("/tmp/out", [&] { failed = true; });
        // The opener reports only on failure: wait for the script's end.
        const bool said = QTest::qWaitFor([&] { return failed; }, c.fails ? 10000 : 1000);
        EXPECT_EQ(said, c.fails) << c.script;
    }
    qputenv("PATH", saved_path);
}

TEST(Summaries, BothWindowsShareSizeCentringLocationOpenFolderAndEscape) {
    int asked = 0;
    auto failing = [&](const QString& folder, const std::function<void()>&) {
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

        // A file manager that fails is said, with the folder to reach by hand, and the summary stays.
        QPushButton* open = c.open_button(d);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->text(), q(t("export_summary_open_folder")));
        open->click();
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(d->isVisible());
        expect_failure_shown(d, q(t("open_failed_folder")), "/tmp/out");

        // Escape closes it, and the closed window goes away.
        QTest::keyClick(d.data(), Qt::Key_Escape);
        EXPECT_TRUE(!d || !d->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(d);
    }
}

}  // namespace
}  // namespace elvarin
