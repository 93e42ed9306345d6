#!/usr/bin/env python3
"""The scripting guide runs as written, and every kind of JSON line the
command line prints holds to its schema in docs/schemas.

    docs_test.py guide|schemas SOURCE_DIR ELVARIN_CLI
"""
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

import jsonschema

mode, source, cli = sys.argv[1], pathlib.Path(sys.argv[2]).resolve(), pathlib.Path(sys.argv[3]).resolve()
work = pathlib.Path(tempfile.mkdtemp())
pictures = work / "pictures"
pictures.mkdir()
shutil.copy(source / "tests/golden/fixtures/logo.png", pictures / "logo.png")
shutil.copy(source / "tests/gui/sample_logo.svg", pictures / "sample_logo.svg")
env = dict(os.environ, PATH=f"{cli.parent}:{os.environ['PATH']}", APPDATA=str(work / "appdata"),
           XDG_CONFIG_HOME=str(work / "config"), XDG_DATA_HOME=str(work / "data"))
failures = []


def run_guide():
    page = (source / "docs/scripting.md").read_text(encoding="utf-8")
    blocks = re.findall(r"^```sh\n(.*?)^```$", page, re.MULTILINE | re.DOTALL)
    if len(blocks) < 5:
        failures.append(f"only {len(blocks)} sh blocks in docs/scripting.md")
    for number, block in enumerate(blocks, 1):
        done = subprocess.run(["bash", "-c", "set -euo pipefail\n" + block], cwd=work, env=env,
                              capture_output=True, text=True, timeout=120)
        if done.returncode != 0:
            failures.append(f"block {number} exited {done.returncode}:\n{block}\nstderr:\n{done.stderr}")


def schema(name):
    return json.loads((source / "docs/schemas" / f"{name}.schema.json").read_text(encoding="utf-8"))


def run_schemas():
    validators = {}
    for path in sorted((source / "docs/schemas").glob("*.schema.json")):
        document = json.loads(path.read_text(encoding="utf-8"))
        jsonschema.Draft202012Validator.check_schema(document)
        validators[path.name.removesuffix(".schema.json")] = jsonschema.Draft202012Validator(document)
    feed = work / "feed.json"
    feed.write_text('{"version": "99.0", "url": "https://elvarin.app/download"}')
    logo, svg = str(pictures / "logo.png"), str(pictures / "sample_logo.svg")
    # Each command and the kinds its lines may be; every line must match one.
    runs = [
        (["animate", logo, "-o", "a", "--variants", "--directions"], ["icon-record"]),
        (["fixed", svg, "-o", "f", "--variants"], ["icon-record"]),
        (["frames", logo, "-o", "fr"], ["frame"]),
        (["prepare", logo, "--out", "p.png"], ["picture"]),
        (["render-fixed", logo, "--out", "r.png"], ["picture"]),
        (["batch", logo, svg, "missing.png", "--mode", "fixed", "-o", "b", "-q", "--existing", "overwrite",
          "--contact-sheet"], ["icon-record", "summary"]),
        (["batch", logo, "--mode", "anim", "-o", "b", "-q", "--existing", "overwrite"], ["icon-record", "summary"]),
        (["integrate", "--records", "records.jsonl", "--mode", "user", "-q"], ["integration"]),
        (["integrate", "--records", "records.jsonl", "--mode", "user", "--dry-run"], ["dry-run"]),
        (["integrate", "--undo", "--mode", "user", "-q"], ["undo"]),
        (["animate", logo, "-o", "a", "--directions", "--dry-run"], ["dry-run"]),
        (["batch", logo, "--mode", "fixed", "-o", "b", "--dry-run"], ["dry-run"]),
        (["integrate", "--machine-id"], ["machine-id"]),
        (["check-update", "--url", feed.as_uri()], ["update-check"]),
        (["check-update", "--url", (work / "none.json").as_uri()], ["update-check"]),
        (["list"], ["list-entry"]),
        (["effects"], ["list-entry"]),
        (["presets"], ["list-entry"]),
        (["completion", "fish", "--out", "c.fish"], ["completion"]),
        (["messages"], ["messages"]),
    ]
    seen = set()
    for args, kinds in runs:
        done = subprocess.run([str(cli)] + args, cwd=work, env=env, capture_output=True, text=True, timeout=120)
        if done.returncode > 1:
            failures.append(f"{args} exited {done.returncode}: {done.stderr}")
        lines = done.stdout.splitlines()
        if not lines:
            failures.append(f"{args} printed nothing")
        if args[0] == "fixed":
            (work / "records.jsonl").write_text(done.stdout)
        for line in lines:
            value = json.loads(line)
            matching = [k for k in kinds if validators[k].is_valid(value)]
            if not matching:
                errors = {k: next(iter(validators[k].iter_errors(value))).message for k in kinds}
                failures.append(f"{args}: a line fits none of {kinds}: {line[:300]}\n{errors}")
            seen.update(matching)
    # A schema no real line ever matched describes nothing.
    for name in validators:
        if name not in seen:
            failures.append(f"no line of the runs matched docs/schemas/{name}.schema.json")


try:
    run_guide() if mode == "guide" else run_schemas()
finally:
    shutil.rmtree(work, ignore_errors=True)
if failures:
    print("\n\n".join(failures))
    sys.exit(1)
print(f"{mode} ok")
