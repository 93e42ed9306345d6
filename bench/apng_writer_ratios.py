#!/usr/bin/env python3
"""Our --optimize APNG against apngasm, from bench_apng_writers_bench's output:
size and CPU time ratios per picture and effect, with the totals.

  taskset -c 7 build/bench/bench_apng_writers_bench \
      --benchmark_filter='BM_ApngWriter/[01]/[0-9]+/[23]/' > out.txt
  python3 bench/apng_writer_ratios.py out.txt

Several runs may be concatenated: each time is the minimum of its runs."""
import re
import sys

PICTURES = ["logo", "icon", "gradient"]
OPTIMIZED, APNGASM = 2, 3

runs = {}
for line in open(sys.argv[1]):
    m = re.match(r"BM_ApngWriter/(\d)/(\d+)/(\d)/\S*\s+([\d.]+) ms.*bytes=([\d.]+)(k?)\s+(.*)", line)
    if not m:
        continue
    pic, effect, writer = int(m[1]), int(m[2]), int(m[3])
    size = float(m[5]) * (1000 if m[6] else 1)
    label = m[7].rsplit(" ", 1)[0]  # "icon Fireworks"
    entry = runs.setdefault((pic, effect), {}).setdefault(writer, {"times": [], "bytes": size, "label": label})
    entry["times"].append(float(m[4]))

totals = {}
worst_size = worst_time = 0.0
for (pic, effect), w in sorted(runs.items()):
    if OPTIMIZED not in w or APNGASM not in w:
        continue
    ours, theirs = w[OPTIMIZED], w[APNGASM]
    size, time = ours["bytes"] / theirs["bytes"], min(ours["times"]) / min(theirs["times"])
    worst_size, worst_time = max(worst_size, size), max(worst_time, time)
    t = totals.setdefault(pic, [0.0, 0.0])
    t[0] += ours["bytes"]
    t[1] += theirs["bytes"]
    print(f"{ours['label']:32s} size {size:.4f}  time {time:.3f}  "
          f"({min(ours['times']):.0f} / {min(theirs['times']):.0f} ms)")
for pic, (ours, theirs) in sorted(totals.items()):
    print(f"total {PICTURES[pic]}: size {ours / theirs:.4f}")
print(f"largest size ratio {worst_size:.4f}, largest time ratio {worst_time:.3f}")
