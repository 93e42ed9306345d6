#pragma once
// Standard output carries what scripts keep (records, summaries, pictures):
// a write that does not reach it never passes in silence. Every write to it
// goes through here, a whole line or picture at a time, flushed and checked;
// at the end of a command both standard streams are flushed and checked.
// A closed pipe still ends the process by SIGPIPE, as for any filter.
#include <string_view>

namespace elvarin::cli {

// Writes and flushes `bytes` on standard output, holding the stream so that
// lines never mix. Throws std::runtime_error ("cannot write to standard
// output: REASON") when they do not all get there.
void write_standard_output(std::string_view bytes);

// At the end of a command: flushes both streams; when one of them failed, a
// failed standard output not reported yet is said on standard error, and a
// status of 0 becomes 1 (any other status stays).
int finish_standard_streams(std::string_view command, int status);

}  // namespace elvarin::cli
