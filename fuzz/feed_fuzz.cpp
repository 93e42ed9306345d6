// The update feed, read through the whole check from a file: address.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "update/update_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace elvarin;
    static const auto feed = fuzzing::work_dir() / "latest_elvarin.json";
    static const std::string url = "file://" + feed.string();
    fuzzing::write_input(feed, data, size);
    check_for_update("1.0.3", url, 2);
    return 0;
}
