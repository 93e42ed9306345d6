// The records file of `elvarin-cli integrate` (JSON lines), read by the
// program's own entry point into the personal library.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"

// cli/main.cpp, built into this program under another name.
int elvarin_cli_main(int argc, char** argv);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    elvarin::fuzzing::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace elvarin;
    static std::string records = (fuzzing::work_dir() / "records.jsonl").string();
    fuzzing::write_input(records, data, size);
    std::string args[] = {"elvarin-cli", "integrate", "--records", records, "--mode", "user",
                          "--on-duplicate", "overwrite", "--quiet"};
    char* argv[std::size(args)];
    for (std::size_t i = 0; i < std::size(args); ++i) argv[i] = args[i].data();
    elvarin_cli_main(static_cast<int>(std::size(args)), argv);
    return 0;
}
