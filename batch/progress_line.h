#pragma once
// The text of a batch run's progress bar on a terminal of a given width.
#include <cstddef>
#include <string>

namespace elvarin {

// "[#####-----] 12/40  3.20 pictures/s  00:08 left", at most columns - 1
// characters (writing the last column makes many terminals wrap). A narrow
// terminal loses the speed and time first, then the bar itself.
std::string progress_line(std::size_t done, std::size_t total, double elapsed_seconds, int columns);

}  // namespace elvarin
