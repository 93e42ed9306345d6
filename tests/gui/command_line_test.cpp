// The desktop program's own command line, run as a separate offscreen process:
// help and version without a display, usage errors, one picture loaded, several
// pictures in the batch window.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <chrono>

#include "app/version.h"
#include "gui_support.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

using elvarin::testing::TempDir;
using elvarin::testing::write_picture;

// Every test here starts the built program as a child process with a temporary data folder of its
// own and judges it from outside. run_to_end waits for the process to end and returns its exit
// code and both output streams; debug_log_shows leaves a window running, searches its log for one
// line and then kills it. Both take the child's environment from program_env. An exit code of -1
// means that the program did not end normally, so it can match neither the 0 nor the 2 the tests
// expect.
struct ProgramRun {
    int exit_code = -1;
    QString out, err;
};

// Starts from the test's own environment and overrides what could change the result: settings go
// to the temporary folder, the update check is off, and an inherited debug switch is dropped so
// that it can't add output.
QProcessEnvironment program_env(const TempDir& data, bool display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("APPDATA", QString::fromStdString(data.path().string()));
    // Qt would otherwise warn on stderr about a missing runtime folder.
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(data.path().string()));
    env.insert("ELVARIN_NO_UPDATE_CHECK", "1");
    env.remove("ELVARIN_DEBUG");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // The platform name is removed as well when no display is wanted. The tests may themselves run
    // offscreen, and a child inheriting that value would have a working platform after all.
    if (display)
        env.insert("QT_QPA_PLATFORM", "offscreen");
    else
        env.remove("QT_QPA_PLATFORM");
    return env;
}

ProgramRun run_to_end(const QStringList& args, bool display = true) {
    // Declared before the process, so it is destroyed after it and the folder outlives the child.
    TempDir data;
    QProcess p;
    p.setProcessEnvironment(program_env(data, display));
    p.start(ELVARIN_GUI_PATH, args);
    ProgramRun r;
    // False after a minute, but also when the program could not be started. The second wait lets
    // the killed child be collected before QProcess is destroyed.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // exitCode has no meaning after a crash, hence the check of exitStatus first.
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Starts the window with --debug and reads its log until `line` shows up
// (true) or the program ends or a minute passes (false); then stops it.
bool debug_log_shows(const QStringList& args, const QString& line) {
    TempDir data;
    QProcess p;
    p.setProcessEnvironment(program_env(data, true));
    p.start(ELVARIN_GUI_PATH, QStringList{"--debug"} + args);
    QString log;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < deadline && p.waitForReadyRead(60000)) {
        // The text is accumulated because one log line may arrive in two reads; searching only the
        // newest piece could miss it.
        log += QString::fromUtf8(p.readAllStandardOutput());
        seen = log.contains(line);
    }
    p.kill();
    p.waitForFinished();
    // The failure is reported here together with the whole log, so callers may ignore the returned
    // value.
    EXPECT_TRUE(seen) << "looked for: " << line.toStdString() << "\nlog:\n" << log.toStdString();
    return seen;
}

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay) {
    const ProgramRun help = run_to_end({"--help"}, false);
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: elvarin ")) << help.out.toStdString();
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();

    const ProgramRun version = run_to_end({"--version"}, false);
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out.toStdString(), version_text());
    EXPECT_TRUE(version.out.startsWith(QString(APP_VERSION) + "\n")) << version.out.toStdString();
}

TEST(CommandLine, BadUsageGivesAShortErrorAndExitTwo) {
    struct Case {
        QStringList args;
        const char* first_line;
    };
    const Case cases[] = {
        {{"--bogus"}, "elvarin: unknown option --bogus"},
        {{"--tab", "other"}, "elvarin: --tab takes anim or fixed"},
        {{"--screenshot"}, "elvarin: --screenshot needs a value"},
        {{"--screenshot", "s.png", "a.png", "b.png"}, "elvarin: --screenshot takes one picture"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = run_to_end(c.args);
        EXPECT_EQ(r.exit_code, 2) << c.first_line;
        // Trimming removes the final newline, which would otherwise count as an additional empty
        // line against the limit of two.
        const QStringList lines = r.err.trimmed().split('\n');
        EXPECT_EQ(lines.first().toStdString(), c.first_line);
        EXPECT_LE(lines.size(), 2) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

TEST(CommandLine, OnePictureIsLoaded) {
    TempDir dir;
    const QString picture = QString::fromStdString(write_picture(dir.path(), "logo.png", 40, 30).string());
    // The full path is part of the expected line, so a message about another picture doesn't
    // match.
    debug_log_shows({picture}, QString::fromUtf8("Image chargée : ") + picture);
}

TEST(CommandLine, SeveralPicturesOpenTheBatchWindow) {
    TempDir dir;
    const QString a = QString::fromStdString(write_picture(dir.path(), "a.png", 40, 30).string());
    const QString b = QString::fromStdString(write_picture(dir.path(), "b.png", 30, 40).string());
    debug_log_shows({a, b}, QString::fromUtf8("Fenêtre de lot : 2 image(s)"));
}

TEST(CommandLine, ScreenshotOfAPictureGivenAsArgument) {
    TempDir dir;
    const auto picture = write_picture(dir.path(), "logo.png", 40, 30);
    const auto shot = dir / "shot.png";
    const ProgramRun r = run_to_end({"--screenshot", QString::fromStdString(shot.string()), QString::fromStdString(picture.string())});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_TRUE(std::filesystem::is_regular_file(shot));
}

}  // namespace
}  // namespace elvarin
