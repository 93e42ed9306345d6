#pragma once
// Starting the program again: the same executable with the arguments this
// process was started with. Used after a language change, so every window
// comes up in the new language.
#include <string>
#include <vector>

namespace elvarin {

// The arguments this process was started with, the program's own name first
// (read from the system, so nobody has to keep argv around). Empty when the
// system does not say.
std::vector<std::string> own_arguments();

// The file of the running executable; empty when it cannot be found.
std::string own_executable();

// Whether exec_self can work: the executable is known and may be run.
// Checked before anything is torn down, so a restart that cannot happen
// leaves the program as it was.
bool can_restart();

// Replaces this process with a fresh start of its own executable and the
// given arguments (the first one is the program name). Runs no shutdown code
// of this process. Should the start fail all the same, the process ends at
// once with status 1: by then its windows are gone.
[[noreturn]] void exec_self(const std::vector<std::string>& args);

}  // namespace elvarin
