// The README's pipelines as scripts write them: records piped from a batch
// into integrate, and "-" for the standard streams.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "cli/cli_process.h"
#include "imaging/codec.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::TempDir;

// Chains the program the way shell scripts do: batch output feeds integrate as records on standard
// input, and a dash stands for a standard stream. The first test runs a real shell pipeline, built
// by piped with every word passed through quoted. The other two call the program directly and give
// integrate a file as its standard input. Tests that integrate create a ScopedAppData before doing
// so, and the totals they expect follow from pictures times colours or directions.
std::string quoted(const std::string& s) {
    std::string q = "'";
    // Nothing can be escaped inside single quotes, so an embedded quote closes the string, adds \'
    // and opens it again: it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// `elvarin-cli FIRST… | elvarin-cli SECOND…` through the shell.
CliRun piped(const std::vector<std::string>& first, const std::vector<std::string>& second) {
    TempDir io;
    std::string cmd = quoted(ELVARIN_CLI_PATH);
    for (const auto& a : first) cmd += " " + quoted(a);
    // The first command gets an empty standard input and its own stderr file; its stdout has to
    // stay free for the pipe.
    cmd += " 2>" + quoted((io / "err1").string()) + " </dev/null | " + quoted(ELVARIN_CLI_PATH);
    for (const auto& a : second) cmd += " " + quoted(a);
    cmd += " >" + quoted((io / "out").string()) + " 2>" + quoted((io / "err2").string());
    const int status = std::system(cmd.c_str());
    CliRun r;
    // A shell pipeline reports the status of its last command, so this code is the second
    // program's. Trouble in the first one shows through its stderr text, which is put ahead of the
    // second's below. -1 stands for a run that did not exit normally.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = testing::read_file(io / "out");
    r.err = testing::read_file(io / "err1") + testing::read_file(io / "err2");
    return r;
}

TEST(CliPipeline, BatchRecordsPipeIntoIntegrateOnPicturesWithWhiteDetail) {
    TempDir dir;
    const testing::ScopedAppData appdata;
    const std::string a = testing::make_white_detail_picture(dir / "a.png").string();
    const std::string b = testing::make_white_detail_picture(dir / "b.png").string();
    for (const std::string mode : {"anim", "fixed"}) {
        SCOPED_TRACE(mode);
        const CliRun r = piped({"batch", a, b, "--mode", mode, "--variants", "--out", (dir / mode).string()},
                               {"integrate", "--records", "-", "--mode", "user", "--category", "demo", "--quiet"});
        ASSERT_EQ(r.code, 0) << r.err;
        // The notice has to travel on stderr: on stdout it would enter the pipe and reach
        // integrate as a record.
        EXPECT_NE(r.err.find("Détail intérieur blanc"), std::string::npos) << "reported on stderr";
        const auto lines = r.json_lines();
        // Batch's own lines went into the pipe, so what is left here is integrate's single result
        // line.
        ASSERT_EQ(lines.size(), 1u);
        // Two pictures in three colours each make 6.
        EXPECT_EQ(lines[0]["integrated"], 6) << lines[0];
        EXPECT_EQ(lines[0]["errors"], ojson::array());
    }
}

TEST(CliPipeline, NamesThatAreNotUtf8RoundTripThroughRecords) {
    TempDir dir;
    const testing::ScopedAppData appdata;
    // Legal Linux names: Latin-1 "é", and a byte that never starts UTF-8.
    const fs::path latin = testing::make_white_detail_picture(dir / "caf\xe9 logo.png");
    const fs::path odd = testing::make_plain_picture(dir / "x\xff.png", 32, 70);
    for (const std::string mode : {"anim", "fixed"}) {
        SCOPED_TRACE(mode);
        const fs::path out = dir / mode;
        const CliRun made = testing::run_cli({"batch", latin.string(), odd.string(), "--mode", mode, "--directions",
                                              "--out", out.string(), "--quiet"});
        ASSERT_EQ(made.code, 0) << made.err;
        EXPECT_NE(made.out.find("caf\\udce9 logo_Elvarin_"), std::string::npos) << made.out;
        EXPECT_EQ(made.out.find("\xef\xbf\xbd"), std::string::npos) << "no U+FFFD in names";
        const std::string ext = mode == "anim" ? ".apng" : ".png";
        const std::string suffix = mode == "anim" ? "_Elvarin_Halo" : "_Elvarin_Halo_classique";
        // On disk the names keep their raw bytes. In the literal, the blank after \xe9 also ends
        // the escape, which would otherwise take in any hex digit that followed.
        EXPECT_TRUE(fs::exists(out / ("caf\xe9 logo" + suffix + "_NE" + ext)));
        EXPECT_TRUE(fs::exists(out / ("x\xff" + suffix + "_NO" + ext)));
        // The summary is the last line batch prints, after the records; 2 pictures in 8 directions
        // make its 16 files.
        const ojson summary = made.json_lines().back()["summary"];
        EXPECT_EQ(summary["files"].size(), 16u);

        // The batch's own records, read from the standard input as a pipe
        // would give them (the piping itself is the test above).
        const fs::path records = dir / (mode + ".jsonl");
        // The output is stored whole, summary line included, so integrate has to accept that line
        // without counting it or reporting an error.
        testing::write_file(records, made.out);
        const CliRun put = testing::run_cli(
            {"integrate", "--records", "-", "--mode", "user", "--category", mode, "--quiet"}, records);
        ASSERT_EQ(put.code, 0) << put.err;
        const ojson result = put.json_lines().at(0);
        EXPECT_EQ(result["integrated"], 16) << result;
        EXPECT_EQ(result["errors"], ojson::array()) << result;
    }
}

TEST(CliPipeline, DashMeansTheStandardStreams) {
    TempDir dir;
    const std::string pic = testing::make_plain_picture(dir / "a.png", 40, 99).string();
    for (const std::string command : {"render-fixed", "prepare"}) {
        const CliRun r = testing::run_cli({command, pic, "--out", "-"});
        ASSERT_EQ(r.code, 0) << r.err;
        // The PNG takes up stdout entirely, which is why the record is looked for on stderr below.
        const Image img = decode_png(std::vector<std::uint8_t>(r.out.begin(), r.out.end()));
        EXPECT_GT(img.width(), 0) << command << ": stdout holds the PNG";
        // Skips any text ahead of the record. Whatever follows the brace must be one JSON value
        // and nothing else, or parse throws.
        const ojson line = ojson::parse(r.err.substr(r.err.find('{')));
        EXPECT_EQ(line["path"], "-");
        EXPECT_EQ(line["width"], img.width());
    }
    // Having no records is not a failure: the run ends with 0 and still prints its result.
    testing::write_file(dir / "empty.jsonl", "");
    const testing::ScopedAppData appdata;
    const CliRun none = testing::run_cli({"integrate", "--records", "-", "--mode", "user", "--quiet"}, dir / "empty.jsonl");
    EXPECT_EQ(none.code, 0) << none.err;
    EXPECT_EQ(none.json_lines().at(0)["integrated"], 0);
    // Valid JSON with a number where the path belongs. The message counts input lines from 1.
    testing::write_file(dir / "bad.jsonl", "{\"path\": 3}\n");
    const CliRun bad = testing::run_cli({"integrate", "--records", "-", "--mode", "user"}, dir / "bad.jsonl");
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("standard input line 1"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace elvarin
