#pragma once
// How every slider-backed value of the engines is declared once: its raw
// label, range, default and value format, and the message keys of names and
// labels. The tabs, the batch window, the command line and the records all
// read these declarations.
#include <array>
#include <string>
#include <string_view>

#include "i18n/messages.h"

namespace elvarin {

// How a slider's value label is written.
enum class ValueFormat {
    none,     // no second parameter
    plain,    // the number as it is (fallback row)
    px,       // "14 px"
    count,    // "16"
    factor,   // "x1.0"
    percent,  // 0.85 → "85%"
};

struct ParamSpec {
    std::string_view label;  // raw (French) label; empty: no such parameter
    double min = 0;
    double max = 0;
    double def = 0;
    ValueFormat format = ValueFormat::none;
    bool present() const { return !label.empty(); }
};

inline constexpr ParamSpec NO_PARAM{};

// The number with this many decimals, the last digit rounded half to even as printf does.
std::string fixed_decimals(double value, int decimals);

// The number in its shortest exact form ("12", "0.85", "1.5").
std::string shortest_number(double value);
// "0 to 60 px (default 12)": how help texts and the manual page state a
// declaration's range and default (unit may be empty).
std::string range_text(const ParamSpec& declared, std::string_view unit);

// The value label of a slider in its format.
std::string format_param_value(double value, ValueFormat format);
// One unit of the value as its label shows it (1 px, 1, 0.1 ×, 1 %): what the
// arrow keys move a slider by (ten of them for Page Up/Down and track clicks).
double value_step(ValueFormat format);

// The message key of a raw label: "param_" and the label's name key
// ("Vitesse expans." → "param_vitesse_expans"), so a new parameter needs only
// its texts.
std::string param_label_key(std::string_view raw);

// Raw label → shown label (empty stays empty; a label without a key is looked
// up as itself, which shows it unchanged).
std::string param_label(std::string_view raw);

// Canonical name → display name in the current language (a name without a
// key is looked up as itself, which returns it unchanged). A table is any
// array of rows with a canonical `name` and a message `key`.
template <typename Row, std::size_t N>
std::string display_name_in(const std::array<Row, N>& table, std::string_view name) {
    for (const auto& e : table)
        if (e.name == name) return t(e.key);
    return t(name);
}

// Display text → canonical name: the first entry, in table order, whose
// current-language text equals the text; the text itself when none does.
template <typename Row, std::size_t N>
std::string name_from_display_in(const std::array<Row, N>& table, std::string_view display) {
    for (const auto& e : table)
        if (t(e.key) == display) return std::string(e.name);
    return std::string(display);
}

}  // namespace elvarin
