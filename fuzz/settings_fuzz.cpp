// The settings file: read at start, changed and written back whole.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "fuzz/fuzz_support.h"
#include "platform/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace elvarin;
    // The comma operator runs work_dir() before settings_file_path(), and the static keeps both to
    // once per process, not once per input.
    static const auto path = (fuzzing::work_dir(), settings_file_path());
    fuzzing::write_input(path, data, size);
    try {
        ojson settings = load_settings();
        settings["last_category"] = "fuzz";
        save_settings(settings);
        // Reads back what save_settings has just written.
        load_settings();
    } catch (const std::exception&) {
    }
    return 0;
}
