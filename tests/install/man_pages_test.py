#!/usr/bin/env python3
"""The manual pages keep step with the programs: every elvarin-cli command has
its section, every option either program's --help names is documented, every
ELVARIN_* variable the sources read is described, and the pages carry the
programs' version.

    man_pages_test.py SOURCE_DIR ELVARIN_CLI ELVARIN
"""
import pathlib
import re
import subprocess
import sys

source, cli, gui = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3]
OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*")
failures = []


def page_text(name):
    """The page's words as a reader sees them: roff escapes and fonts removed."""
    roff = (source / "data" / "man" / name).read_text(encoding="utf-8")
    text = roff.replace("\\-", "-").replace("\\e", "\\")
    return roff, re.sub(r"\\f[BIRP]|\\\(..", "", text)


def run(*args):
    done = subprocess.run(args, capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        failures.append(f"{' '.join(args)} exited {done.returncode}: {done.stderr}")
    return done.stdout


def expect_options(help_text, page, page_name, where):
    for option in sorted(set(OPTION.findall(help_text))):
        if not re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", page):
            failures.append(f"{page_name} lacks {option} ({where})")


def expect_version(roff, page_name, version):
    if f'"Elvarin {version}"' not in roff.splitlines()[0]:
        failures.append(f"{page_name}: .TH line does not carry version {version}")


version = run(cli, "--version").splitlines()[0]
cli_roff, cli_page = page_text("elvarin-cli.1")
gui_roff, gui_page = page_text("elvarin.1")
expect_version(cli_roff, "elvarin-cli.1", version)
expect_version(gui_roff, "elvarin.1", version)

overview = run(cli, "--help")
commands = re.findall(r"^  ([a-z][a-z-]*)\s{2,}\S", overview, re.MULTILINE)
if len(commands) < 5:
    failures.append(f"could not read the commands from elvarin-cli --help:\n{overview}")
sections = set(re.findall(r"^\.SS (\S+)$", cli_page, re.MULTILINE))
for command in commands:
    if command not in sections:
        failures.append(f"elvarin-cli.1 has no section for the command {command}")
    expect_options(run(cli, command, "--help"), cli_page, "elvarin-cli.1", command)
expect_options(overview, cli_page, "elvarin-cli.1", "overview")


def expect_exit_codes(help_text, roff, page_name):
    """Every code of the help's "Exit codes:" line has its entry under EXIT STATUS."""
    line = re.search(r"^Exit codes: (.*)$", help_text, re.MULTILINE)
    if not line:
        failures.append(f"no 'Exit codes:' line in the help for {page_name}")
        return
    status = roff.split("\n.SH EXIT STATUS\n", 1)[-1].split("\n.SH ", 1)[0]
    for code in re.findall(r"\b\d+\b", line.group(1)):
        if f"\n.B {code}\n" not in status:
            failures.append(f"{page_name}: EXIT STATUS lacks {code}")


expect_exit_codes(overview, cli_roff, "elvarin-cli.1")
gui_help = run(gui, "--help")
expect_options(gui_help, gui_page, "elvarin.1", "elvarin --help")
expect_exit_codes(gui_help, gui_roff, "elvarin.1")

for roff, name in ((cli_roff, "elvarin-cli.1"), (gui_roff, "elvarin.1")):
    for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES"):
        if f"\n.SH {section}\n" not in roff:
            failures.append(f"{name} lacks the section {section}")

variables = set()
# The product's sources: every folder but the tests, benchmarks, build-time
# tools and build folders.
for folder in source.iterdir():
    if not folder.is_dir() or folder.name in ("tests", "bench", "tools") or folder.name.startswith((".", "build")):
        continue
    for path in folder.rglob("*"):
        if path.suffix in (".cpp", ".h"):
            variables |= set(re.findall(r'"(ELVARIN_[A-Z_]+)"', path.read_text(encoding="utf-8")))
for variable in sorted(variables):
    if variable not in cli_page and variable not in gui_page:
        failures.append(f"no manual page describes {variable}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"manual pages ok: {len(commands)} commands, {len(variables)} variables")
