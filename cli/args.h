#pragma once
// A small command-line reader: positional arguments, "--name value" options
// and "--flag" switches, as the option table declares them. Anything unknown
// or malformed throws UsageError, which main() turns into exit code 2.
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/option_table.h"

namespace elvarin::cli {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Args {
public:
    // Options given several times keep every value in order (see all()).
    Args(const std::vector<std::string>& argv, const OptionSet& options);
    const std::vector<std::string>& positional() const { return positional_; }
    bool flag(const std::string& name) const { return flags_.count(name) > 0; }
    bool has(const std::string& name) const { return values_.count(name) > 0; }
    std::optional<std::string> get(const std::string& name) const;
    std::string require(const std::string& name) const;
    std::vector<std::string> all(const std::string& name) const;

    // A finite decimal number written plainly ("12", "-0.5", "1e3": no spaces,
    // no "+", no hexadecimal), or UsageError naming the option.
    std::optional<double> number(const std::string& name) const;
    // The option's number (def when absent), refused outside [min, max].
    double number_within(const std::string& name, double def, double min, double max) const;
    // A whole decimal number written plainly, or UsageError naming the option.
    std::optional<long> integer(const std::string& name) const;

private:
    std::vector<std::string> positional_;
    std::set<std::string> flags_;
    std::map<std::string, std::vector<std::string>> values_;
};

// --quiet, refused together with --verbose (the run log, the default).
bool quiet_option(const Args& args);

// True when the arguments ask for the command's help (-h or --help before
// any "--"), wherever the other arguments stand.
bool asks_for_help(const std::vector<std::string>& argv, const OptionSet& options);

// "#rrggbb" from "#RRGGBB" or "RRGGBB"; anything else throws std::runtime_error naming the option.
std::string colour_option(const std::string& text, const std::string& option);

// "a", "b", "c" — for messages listing the accepted names.
template <typename Names>
std::string quoted_list(const Names& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "\"" : ", \"") + std::string(n) + "\"";
    return out;
}

}  // namespace elvarin::cli
