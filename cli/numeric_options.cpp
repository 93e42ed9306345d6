/*
 * Help text and accepted values both come from the option's declared ParamSpec.
 */
#include "cli/numeric_options.h"

#include "cli/args.h"

namespace elvarin::cli {

// For margin the head is 12 characters long and is padded to 20; a head of 19 or more gets a
// single space.
std::string numeric_option_help(const NumericOption& option) {
    std::string head = "  --" + std::string(option.name) + " " + std::string(option.metavar);
    // The descriptions of the usage texts start in column 21.
    head.resize(std::max<std::size_t>(head.size() + 1, 20), ' ');
    return head + std::string(option.what) + ", " + range_text(*option.declared, option.unit) + "\n";
}

double numeric_option_value(const Args& args, const NumericOption& option) {
    const std::string name(option.name);
    return args.number_within(name, option.declared->def, option.declared->min, option.declared->max);
}

}  // namespace elvarin::cli
