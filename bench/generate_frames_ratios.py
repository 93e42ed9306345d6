#!/usr/bin/env python3
"""Frame generation CPU against a baseline build, measured in the same run.

    python3 bench/generate_frames_ratios.py BASELINE_BENCH CANDIDATE_BENCH [--core N] [--rounds R]

Both arguments are bench_animated_bench programs (for instance one built from
main, one from a branch). They run in turns on one pinned core, one thread,
R rounds, and the script prints each effect's median CPU per call and the
candidate's ratio to the baseline. The machine's cores and load are printed
with the figures, since a shared machine moves them.
"""
import argparse
import json
import os
import statistics
import subprocess


def run(bench, core, filt):
    out = subprocess.run(["taskset", "-c", str(core), bench, "--benchmark_filter=" + filt,
                          "--benchmark_format=json"], capture_output=True, text=True, check=True).stdout
    got = {}
    for b in json.loads(out)["benchmarks"]:
        got[(b["label"], b["name"].split("/")[2])] = b["cpu_time"]  # process CPU per iteration, ms
    return got


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("baseline")
    ap.add_argument("candidate")
    ap.add_argument("--core", type=int, default=3)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--filter", default="BM_GenerateFrames/.*/1/")
    a = ap.parse_args()
    base, cand = {}, {}
    for _ in range(a.rounds):
        for prog, into in ((a.baseline, base), (a.candidate, cand)):
            for key, ms in run(prog, a.core, a.filter).items():
                into.setdefault(key, []).append(ms)
    print(f"cores {os.cpu_count()}, load {' '.join(f'{x:.1f}' for x in os.getloadavg())}, pinned to core {a.core}, "
          f"{a.rounds} rounds")
    print(f"{'effect':28} {'margin':>6} {'base ms':>9} {'new ms':>9} {'ratio':>6}")
    ratios = []
    for key in base:
        b, c = statistics.median(base[key]), statistics.median(cand[key])
        ratios.append(c / b)
        print(f"{key[0]:28} {key[1]:>6} {b:9.2f} {c:9.2f} {c / b:6.2f}")
    print(f"geometric mean ratio {statistics.geometric_mean(ratios):.3f}")


if __name__ == "__main__":
    main()
