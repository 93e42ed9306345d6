/*
 * Turns parameter values, ranges and names into the text shown to users. The two number formatters
 * serve the others: fixed_decimals where the decimals are set, shortest_number where the value
 * should read as declared.
 */
#include "engine/param_declarations.h"

#include <charconv>
#include <cstdio>

#include "engine/name_match.h"

namespace elvarin {

std::string fixed_decimals(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

// Gives the shortest digits that read back as the same double, so 0.1 stays "0.1". to_chars writes
// no terminating zero, hence the end pointer.
std::string shortest_number(double value) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

// With min 0.5, max 2, default 1 and unit "px" this gives "0.5 to 2 px (default 1)".
std::string range_text(const ParamSpec& declared, std::string_view unit) {
    const std::string space_unit = unit.empty() ? std::string() : " " + std::string(unit);
    return shortest_number(declared.min) + " to " + shortest_number(declared.max) + space_unit + " (default " +
           shortest_number(declared.def) + ")";
}

// Steps follow what format_param_value shows: 0.01 moves a percentage by one point, 0.1 a factor
// by its one decimal.
double value_step(ValueFormat format) {
    switch (format) {
        case ValueFormat::factor: return 0.1;
        case ValueFormat::percent: return 0.01;
        case ValueFormat::none:
        case ValueFormat::plain:
        case ValueFormat::px:
        case ValueFormat::count: break;
    }
    return 1.0;
}

std::string format_param_value(double value, ValueFormat format) {
    switch (format) {
        case ValueFormat::none:
            return {};
        case ValueFormat::plain:
            return shortest_number(value);
        case ValueFormat::px:
            return fixed_decimals(value, 0) + " px";
        case ValueFormat::count:
            return fixed_decimals(value, 0);
        case ValueFormat::factor:
            return "x" + fixed_decimals(value, 1);
        // Percentages are held as fractions: 0.25 shows as "25%".
        case ValueFormat::percent:
            return fixed_decimals(value * 100, 0) + "%";
    }
    return {};
}

std::string param_label_key(std::string_view raw) { return "param_" + name_key(raw); }

std::string param_label(std::string_view raw) {
    // An empty name would otherwise look up the bare prefix "param_".
    if (raw.empty()) return {};
    const std::string key = param_label_key(raw);
    std::string text = t(key);
    // The lookup answers a missing key with the key itself.
    return text == key ? std::string(raw) : text;
}

}  // namespace elvarin
