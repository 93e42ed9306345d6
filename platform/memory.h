#pragma once

namespace elvarin {

// Keeps large, short-lived picture buffers (frames, layers, blur rows) in the
// heap instead of mapping fresh pages from the system for each one. Without it
// every 1–2 MB layer costs page faults and zeroing, and threads rendering side
// by side contend in the kernel. Call once at program start.
void tune_memory_for_images();

}  // namespace elvarin
