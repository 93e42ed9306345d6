#include "animated/effect_catalogue.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "i18n/messages.h"

namespace elvarin {

namespace {

template <std::size_t N>
std::string_view key_of(const std::array<NameKey, N>& table, std::string_view name) {
    for (const auto& e : table) {
        if (e.name == name) return e.key;
    }
    return {};
}

template <std::size_t N>
std::string canon_from_disp(const std::array<NameKey, N>& table, std::string_view display) {
    for (const auto& e : table) {
        if (t(e.key) == display) return std::string(e.name);
    }
    return std::string(display);
}

std::string printf_fixed(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

}  // namespace

const Preset* find_preset(std::string_view name) {
    for (const auto& p : PRESETS) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

const EffectParamRow& effect_param_row(std::string_view effect) {
    for (const auto& row : EFFECT_PARAMS) {
        if (row.effect == effect) return row;
    }
    return EFFECT_PARAMS_FALLBACK;
}

bool is_known_effect(std::string_view effect) {
    for (auto e : EFFECTS) {
        if (e == effect) return true;
    }
    return false;
}

std::string format_param_value(double value, ValueFormat format) {
    switch (format) {
        case ValueFormat::none:
            return {};
        case ValueFormat::plain: {
            char buf[64];
            auto res = std::to_chars(buf, buf + sizeof buf, value);
            return std::string(buf, res.ptr);
        }
        case ValueFormat::px:
            return printf_fixed(value, 0) + " px";
        case ValueFormat::count:
            return printf_fixed(value, 0);
        case ValueFormat::factor:
            return "x" + printf_fixed(value, 1);
        case ValueFormat::percent:
            return printf_fixed(value * 100, 0) + "%";
    }
    return {};
}

std::string delay_value_label(double delay) {
    const long ms = std::isfinite(delay) ? static_cast<long>(std::trunc(delay)) : 0;
    if (ms <= 0) return std::to_string(ms) + " ms";
    return std::to_string(ms) + " ms · " + printf_fixed(1000.0 / static_cast<double>(ms), 1) + " fps";
}

std::string thickness_value_label(double thickness) {
    return std::to_string(static_cast<long>(std::trunc(thickness))) + " px";
}

std::string opacity_value_label(double opacity) {
    return std::to_string(static_cast<long>(std::trunc(opacity))) + "%";
}

std::string param_label(std::string_view raw) {
    if (raw.empty()) return {};
    const auto key = key_of(PARAM_LABEL_KEYS, raw);
    return t(key.empty() ? raw : key);
}

std::string effect_display_name(std::string_view canonical) {
    const auto key = key_of(EFFECT_NAME_KEYS, canonical);
    return t(key.empty() ? canonical : key);
}

std::string effect_from_display_name(std::string_view display) { return canon_from_disp(EFFECT_NAME_KEYS, display); }

std::string style_display_name(std::string_view canonical) {
    const auto key = key_of(STYLE_NAME_KEYS, canonical);
    return t(key.empty() ? canonical : key);
}

std::string style_from_display_name(std::string_view display) { return canon_from_disp(STYLE_NAME_KEYS, display); }

}  // namespace elvarin
