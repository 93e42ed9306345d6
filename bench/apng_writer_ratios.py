#!/usr/bin/env python3
"""Ratios from bench_apng_writers_bench's output.

APNG: our --optimize and default files against apngasm, size and CPU time per
picture and effect, with the totals. PNG: our writer against the earlier one
(unfiltered rows, level 6: the CPU to keep) and the one it replaced. Full
size: the optimised writer's CPU and size against the default's.

  taskset -c 7 build/bench/bench_apng_writers_bench \\
      --benchmark_filter='BM_ApngWriter/[0-4]/[0-9]+/[123]/|BM_PngWriter|BM_ApngFullSize' > out.txt
  python3 bench/apng_writer_ratios.py out.txt

Several runs may be concatenated: each time is the minimum of its runs."""
import math
import re
import sys

PICTURES = ["logo", "icon", "icon2", "photo", "photo2", "gradient"]
PLAIN, OPTIMIZED, APNGASM = 1, 2, 3
PNG_EARLIER, PNG_REPLACED, PNG_OURS = 1, 2, 3
SCALE = {"": 1, "k": 1e3, "M": 1e6}

apng, png = {}, {}
for line in open(sys.argv[1]):
    m = re.match(r"BM_(Apng|Png)Writer/(\d)/(\d+)(?:/(\d))?/\S*\s+([\d.]+) ms.*?bytes=([\d.]+)([kM]?)\s+(.*)", line)
    if not m:
        continue
    size = float(m[6]) * SCALE[m[7]]
    if m[1] == "Apng":
        key, writer = (int(m[2]), int(m[3])), int(m[4])
        label = m[8].rsplit(" ", 1)[0]
        label = re.sub(r" (default|--optimize|apngasm|previous default)$", "", label)
        table = apng
    else:
        key, writer = int(m[3]), int(m[2])
        label = re.sub(r"^(\w+=[\d.]+[kM]? )*", "", m[8]).split(",")[0]
        table = png
    entry = table.setdefault(key, {}).setdefault(writer, {"times": [], "bytes": size, "label": label})
    entry["times"].append(float(m[5]))


def ratio(w, a, b):
    return w[a]["bytes"] / w[b]["bytes"], min(w[a]["times"]) / min(w[b]["times"])


for ours, name in ((OPTIMIZED, "--optimize"), (PLAIN, "default")):
    totals, logs = {}, []
    worst_size = worst_time = 0.0
    rows = [(k, w) for k, w in sorted(apng.items()) if ours in w and APNGASM in w]
    if not rows:
        continue
    print(f"APNG {name} against apngasm")
    for (pic, effect), w in rows:
        size, time = ratio(w, ours, APNGASM)
        worst_size, worst_time = max(worst_size, size), max(worst_time, time)
        logs.append(math.log(size))
        t = totals.setdefault(pic, [0.0, 0.0])
        t[0] += w[ours]["bytes"]
        t[1] += w[APNGASM]["bytes"]
        extra = ""
        if ours == OPTIMIZED and PLAIN in w:
            extra = f"  against default {w[OPTIMIZED]['bytes'] / w[PLAIN]['bytes']:.4f}"
        print(f"  {w[ours]['label']:34s} size {size:.4f}  time {time:.4f}  "
              f"({min(w[ours]['times']):.1f} / {min(w[APNGASM]['times']):.0f} ms){extra}")
    for pic, (a, b) in sorted(totals.items()):
        print(f"  total {PICTURES[pic] if pic < len(PICTURES) else pic}: size {a / b:.4f}")
    print(f"  geometric mean size {math.exp(sum(logs) / len(logs)):.4f}, "
          f"largest size ratio {worst_size:.4f}, largest time ratio {worst_time:.4f}")

if png:
    print("PNG ours against the earlier writer (none, level 6) and the replaced one")
for key, w in sorted(png.items()):
    if PNG_OURS not in w or PNG_EARLIER not in w:
        continue
    size, time = ratio(w, PNG_OURS, PNG_EARLIER)
    line = f"  {w[PNG_OURS]['label']:20s} against earlier: size {size:.4f} time {time:.3f}"
    if PNG_REPLACED in w:
        size_r, time_r = ratio(w, PNG_OURS, PNG_REPLACED)
        line += f"   against replaced: size {size_r:.4f} time {time_r:.3f}"
    print(line)

full = {}
for line in open(sys.argv[1]):
    m = re.match(r"BM_ApngFullSize/(\d)/\S*\s+([\d.]+) ms.*?bytes=([\d.]+)([kM]?)\s+(.*)", line)
    if m:
        entry = full.setdefault(int(m[1]), {"times": [], "bytes": float(m[3]) * SCALE[m[4]], "label": m[5]})
        entry["times"].append(float(m[2]))
if 0 in full and 1 in full:
    d, o = full[0], full[1]
    print(f"full size ({o['label'].split(',')[0]}): --optimize {min(o['times']) / 1000:.2f} s CPU, "
          f"{o['bytes'] / d['bytes']:.4f} of the default's size at {min(o['times']) / min(d['times']):.2f} x its time")
