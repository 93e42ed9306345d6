/*
 * Sorts the words of a command line into positional arguments, switches and lists of values, in
 * one pass made by the constructor. Known short forms are rewritten first, so the rest of the pass
 * deals with "--name" alone. The readers look a value up by its long name and convert it at that
 * moment, so a malformed number is reported when a command asks for it, not during the pass.
 * asks_for_help() makes its own pass over the raw words and needs no Args.
 */
#include "cli/args.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

namespace elvarin::cli {

namespace {

// "-o DIR", "-oDIR" and "-q" as their long forms, for the options this
// command has; anything else unchanged.
std::string long_form(const std::string& a, const OptionSet& options) {
    const std::string name(long_name_of_short(a));
    if (name.empty()) return a;
    if (options.values.count(name)) return a.size() > 2 ? "--" + name + "=" + a.substr(2) : "--" + name;
    // A switch takes no attached text: "-qx" stays as it is, and the constructor then refuses it.
    if (options.flags.count(name) && a.size() == 2) return "--" + name;
    return a;
}

}  // namespace

Args::Args(const std::vector<std::string>& argv, const OptionSet& options) {
    const std::set<std::string>& value_options = options.values;
    const std::set<std::string>& flags = options.flags;
    bool only_positional = false;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string a = only_positional ? argv[i] : long_form(argv[i], options);
        // An empty word and a lone "-" count as positional; a longer word with a single dash is
        // refused unless "--" came before it.
        if (only_positional || a.size() < 2 || a.rfind("--", 0) != 0) {
            if (!only_positional && a.size() > 1 && a[0] == '-' && a != "-")
                throw UsageError("unknown option: " + a);
            positional_.push_back(a);
            continue;
        }
        if (a == "--") {
            only_positional = true;
            continue;
        }
        std::string name = a.substr(2);
        std::optional<std::string> inline_value;
        // The first "=" splits the word: "--prefix=a=b" gives the value "a=b", and "--prefix="
        // gives an empty value that still counts as given.
        if (auto eq = name.find('='); eq != std::string::npos) {
            inline_value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (value_options.count(name)) {
            if (inline_value) {
                values_[name].push_back(*inline_value);
            } else {
                if (i + 1 >= argv.size()) throw UsageError("--" + name + " needs a value");
                // The next word is taken whatever it looks like, so "--ep1 -0.5" works; ++i keeps
                // it from being read again as an option.
                values_[name].push_back(argv[++i]);
            }
        } else if (flags.count(name) && !inline_value) {
            flags_.insert(name);
        } else {
            // A switch written with a value, such as "--quiet=1", ends here too.
            throw UsageError("unknown option: --" + name);
        }
    }
}

std::optional<std::string> Args::get(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    // The last value given wins. A list is created together with its first value, so back() has
    // something to return.
    return it->second.back();
}

std::string Args::require(const std::string& name) const {
    auto v = get(name);
    if (!v) throw UsageError("--" + name + " is required");
    return *v;
}

std::vector<std::string> Args::all(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? std::vector<std::string>{} : it->second;
}

std::optional<double> Args::number(const std::string& name) const {
    auto v = get(name);
    if (!v) return std::nullopt;
    double d = 0.0;
    const char* end = v->data() + v->size();
    // from_chars reads the plain decimal form only, whatever the locale.
    const auto [ptr, ec] = std::from_chars(v->data(), end, d, std::chars_format::general);
    // "12px" leaves ptr short of the end, "1e999" sets ec, and "inf" is read but is not finite.
    if (v->empty() || ec != std::errc() || ptr != end || !std::isfinite(d))
        throw UsageError("--" + name + " needs a number, not '" + *v + "'");
    return d;
}

namespace {
std::string number_text(double v) {
    // The stream writes 0.5 as "0.5", where std::to_string would give "0.500000".
    std::ostringstream s;
    s << v;
    return s.str();
}
}  // namespace

double Args::number_within(const std::string& name, double def, double min, double max) const {
    const double v = number(name).value_or(def);
    // Both bounds are accepted themselves, and the default is checked like a typed number.
    if (v < min || v > max)
        throw UsageError("--" + name + " must be between " + number_text(min) + " and " + number_text(max) + ", not " +
                         number_text(v));
    return v;
}

std::string colour_option(const std::string& text, const std::string& option) {
    std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    bool ok = digits.size() == 6;
    for (char c : digits) ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    // A malformed colour is the engines' own error (exit 1), as a colour read from a file would be.
    if (!ok) throw std::runtime_error("--" + option + " needs a colour #RRGGBB, not '" + text + "'");
    std::string out = "#";
    for (char c : digits) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::optional<long> Args::integer(const std::string& name) const {
    auto v = get(name);
    if (!v) return std::nullopt;
    long n = 0;
    const char* end = v->data() + v->size();
    const auto [ptr, ec] = std::from_chars(v->data(), end, n, 10);
    // "1.5" stops at the dot and a number too large for long sets ec, so both are refused.
    if (v->empty() || ec != std::errc() || ptr != end)
        throw UsageError("--" + name + " needs a whole number, not '" + *v + "'");
    return n;
}

bool quiet_option(const Args& args) {
    if (args.flag("quiet") && args.flag("verbose")) throw UsageError("--quiet and --verbose contradict each other");
    return args.flag("quiet");
}

bool asks_for_help(const std::vector<std::string>& argv, const OptionSet& options) {
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (a == "--") return false;
        if (a == "-h" || a == "--help") return true;
        // The value of an option is never a request for help ("--prefix -h", "-o -h").
        const std::string long_a = a.size() == 2 ? long_form(a, options) : a;
        // A word holding "=" carries its own value, so the word after it is still examined.
        if (long_a.rfind("--", 0) == 0 && long_a.find('=') == std::string::npos && options.values.count(long_a.substr(2)))
            ++i;
    }
    return false;
}

}  // namespace elvarin::cli
