/*
 * Translates between the settings of a look and the entries of a style, in both directions. Saving
 * lists the settings of the look's mode as entries. Loading starts from default settings and goes
 * over the entries three times: first the mode, then the effect or frame, then the remaining keys
 * through a table that maps each key to a small reader function. That order is needed because the
 * chosen effect or frame supplies the defaults and ranges of its parameters. Values are checked by
 * one reader class, whose errors carry the file, line and key of the entry.
 */
#include "project/style_look.h"

#include <cctype>
#include <functional>
#include <map>

#include "animated/effect_catalogue.h"
#include "engine/name_match.h"
#include "engine/param_declarations.h"
#include "fixed/frame_catalogue.h"

namespace elvarin {

namespace {

void add(Style& s, std::string_view key, StyleValue value) { s.entries.push_back({std::string(key), std::move(value), 0}); }

// Typed access to one entry: a getter returns a value of the kind asked for or throws an error
// that names the entry. It holds references only, so the style and the entry must outlive it.
class EntryReader {
public:
    EntryReader(const Style& style, const StyleEntry& entry) : style_(style), entry_(entry) {}

    // Being noreturn, it lets the getters use their pointer right after the check, with no further
    // branch.
    [[noreturn]] void fail(std::string_view reason) const {
        throw ProjectFileError(file_error_text(style_.file, entry_.line, entry_.key, reason));
    }
    bool flag() const {
        const bool* b = std::get_if<bool>(&entry_.value);
        if (!b) fail("is a switch: true or false");
        return *b;
    }
    std::string text() const {
        const std::string* s = std::get_if<std::string>(&entry_.value);
        if (!s) fail("needs a text");
        return *s;
    }
    double number(const ParamSpec& declared) const {
        double v = 0;
        // Whole numbers are accepted where a float is declared, since a file may well say margin =
        // 8 and TOML reads that as an integer.
        if (const auto* i = std::get_if<std::int64_t>(&entry_.value)) v = static_cast<double>(*i);
        else if (const auto* d = std::get_if<double>(&entry_.value)) v = *d;
        else fail("needs a number");
        // Both ends of the range are allowed values.
        if (v < declared.min || v > declared.max)
            fail("must be between " + shortest_number(declared.min) + " and " + shortest_number(declared.max) + ", not " +
                 shortest_number(v));
        return v;
    }
    // A canonical name, a slug or the window's text in any language, as on the command line.
    std::string name(const std::vector<NameKey>& names) const {
        const auto found = match_name_in_any_language(text(), names);
        if (!found) {
            std::string list;
            // The names are listed only on failure, quoted and separated by commas.
            for (const NameKey& n : names) list += (list.empty() ? "\"" : ", \"") + std::string(n.name) + "\"";
            fail("unknown name '" + text() + "'; known names: " + list);
        }
        return *found;
    }
    std::string colour() const {
        const std::string t = text();
        // The leading "#" is optional and the digits are lowered, so "#E66000" and "e66000" both
        // come back as "#e66000". Equal colours thus compare equal as text.
        std::string digits = !t.empty() && t[0] == '#' ? t.substr(1) : t;
        bool ok = digits.size() == 6;
        for (char& c : digits) {
            ok = ok && std::isxdigit(static_cast<unsigned char>(c));
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (!ok) fail("needs a colour #RRGGBB, not '" + t + "'");
        return "#" + digits;
    }

private:
    const Style& style_;
    const StyleEntry& entry_;
};

using KeyReader = std::function<void(StyleLook&, const EntryReader&)>;

// One row per key. The effect and the frame type are read first: their rows decide ep1, ep2, fp1 and fp2.
const std::map<std::string_view, KeyReader>& anim_keys() {
    // Built on the first call and kept. The map holds views of its keys, so the label texts must
    // live as long as it does. Switches named for turning something off, such as effect-off, are
    // stored inverted. A key added here also needs a line in style_of_look if it is to be saved.
    static const std::map<std::string_view, KeyReader> keys{
        {"effect-off", [](StyleLook& l, const EntryReader& r) { l.anim.effect_on = !r.flag(); }},
        {"preset", [](StyleLook& l, const EntryReader& r) { l.anim.preset = r.name(name_keys_of(PRESETS)); }},
        {"ep1", [](StyleLook& l, const EntryReader& r) { l.anim.ep1 = r.number(effect_row(l.anim.effect).ep1); }},
        {"ep2",
         [](StyleLook& l, const EntryReader& r) {
             // Refusing ep2 for an effect without one matches style_of_look, which leaves the key
             // out for such effects.
             const EffectRow& row = effect_row(l.anim.effect);
             if (!row.has_ep2()) r.fail("the effect " + l.anim.effect + " has no second parameter");
             l.anim.ep2 = r.number(row.ep2);
         }},
        {ANIM_OPACITY.label, [](StyleLook& l, const EntryReader& r) { l.anim.opacity = r.number(ANIM_OPACITY); }},
        {ANIM_MARGIN.label, [](StyleLook& l, const EntryReader& r) { l.anim.margin = r.number(ANIM_MARGIN); }},
        {ANIM_THICKNESS.label, [](StyleLook& l, const EntryReader& r) { l.anim.thickness = r.number(ANIM_THICKNESS); }},
        {ANIM_DELAY.label, [](StyleLook& l, const EntryReader& r) { l.anim.delay = r.number(ANIM_DELAY); }},
        {"fx-color", [](StyleLook& l, const EntryReader& r) { l.anim.fx_hex = r.colour(); }},
        {"tint",
         [](StyleLook& l, const EntryReader& r) {
             // The key's presence is the switch: there is no separate on/off key, so giving a
             // colour turns tinting on.
             l.anim.tint_icon = true;
             l.anim.icon_hex = r.colour();
         }},
        {"sync", [](StyleLook& l, const EntryReader& r) { l.anim.sync = r.flag(); }},
        {"directions", [](StyleLook& l, const EntryReader& r) { l.anim.rotate = r.flag(); }},
        {"variants", [](StyleLook& l, const EntryReader& r) { l.anim.variants = r.flag(); }},
        {"optimize", [](StyleLook& l, const EntryReader& r) { l.optimize = r.flag(); }},
        {"no-castrelle-size", [](StyleLook& l, const EntryReader& r) { l.castrelle_size = !r.flag(); }},
        {"keep-white", [](StyleLook& l, const EntryReader& r) { l.keep_white = r.flag(); }},
    };
    return keys;
}

const std::map<std::string_view, KeyReader>& fixed_keys() {
    // The fp1 and fp2 readers dereference the row of the current frame type, so that type must
    // already name a known frame when they run.
    static const std::map<std::string_view, KeyReader> keys{
        {"color", [](StyleLook& l, const EntryReader& r) { l.fixed.color_hex = r.colour(); }},
        {"fp1", [](StyleLook& l, const EntryReader& r) { l.fixed.fp1 = r.number(frame_row(l.fixed.frame_type)->fp1); }},
        {"fp2", [](StyleLook& l, const EntryReader& r) { l.fixed.fp2 = r.number(frame_row(l.fixed.frame_type)->fp2); }},
        {"fp3", [](StyleLook& l, const EntryReader& r) { l.fixed.fp3 = r.number(FRAME_FP3); }},
        {"tint",
         [](StyleLook& l, const EntryReader& r) {
             l.fixed.tint = true;
             l.fixed.icon_hex = r.colour();
         }},
        {"no-frame", [](StyleLook& l, const EntryReader& r) { l.fixed.frame_on = !r.flag(); }},
        {"directions", [](StyleLook& l, const EntryReader& r) { l.fixed.rotate = r.flag(); }},
        {"variants", [](StyleLook& l, const EntryReader& r) { l.fixed.variants = r.flag(); }},
        {"keep-white", [](StyleLook& l, const EntryReader& r) { l.keep_white = r.flag(); }},
    };
    return keys;
}

}  // namespace

Style style_of_look(const StyleLook& look, std::string_view version) {
    Style s;
    s.written_by = std::string(version);
    // The mode is saved so that look_of_style can refuse the style when it is loaded for the other
    // mode.
    add(s, "mode", std::string(mode_name(look.mode)));
    if (look.mode == BatchMode::anim) {
        const BatchAnimParams& a = look.anim;
        add(s, "effect", a.effect);
        add(s, "effect-off", !a.effect_on);
        add(s, "preset", a.preset);
        add(s, "ep1", a.ep1);
        // Writing ep2 for an effect without it would make the saved style unreadable, as its
        // reader rejects the key.
        if (effect_row(a.effect).has_ep2()) add(s, "ep2", a.ep2);
        add(s, ANIM_DELAY.label, a.delay);
        add(s, ANIM_MARGIN.label, a.margin);
        add(s, ANIM_THICKNESS.label, a.thickness);
        add(s, ANIM_OPACITY.label, a.opacity);
        add(s, "fx-color", a.fx_hex);
        // Left out when tinting is off, because reading the key back would turn it on.
        if (a.tint_icon) add(s, "tint", a.icon_hex);
        // The colour that sync gave the effect is saved as itself: --sync is only batch's.
        add(s, "directions", a.rotate);
        add(s, "variants", a.variants);
        add(s, "optimize", look.optimize);
        add(s, "no-castrelle-size", !look.castrelle_size);
    } else {
        const FixedParams& f = look.fixed;
        add(s, "frame", f.frame_type);
        add(s, "color", f.color_hex);
        add(s, "fp1", f.fp1);
        add(s, "fp2", f.fp2);
        add(s, "fp3", f.fp3);
        if (f.tint) add(s, "tint", f.icon_hex);
        add(s, "no-frame", !f.frame_on);
        add(s, "directions", f.rotate);
        add(s, "variants", f.variants);
    }
    add(s, "keep-white", look.keep_white);
    return s;
}

StyleLook look_of_style(const Style& style, BatchMode mode) {
    StyleLook look;
    look.mode = mode;
    // The mode is checked before any other key, so a fixed style loaded for anim is reported as
    // such and not as having an unknown key "frame".
    for (const auto& e : style.entries) {
        if (e.key != "mode") continue;
        const EntryReader r(style, e);
        const auto said = parse_mode(r.text());
        if (!said) r.fail("must be \"anim\" or \"fixed\"");
        if (*said != mode) r.fail("this style is for mode " + std::string(mode_name(*said)) + ", not " + std::string(mode_name(mode)));
    }
    const std::string_view first_key = mode == BatchMode::anim ? "effect" : "frame";
    // This pass makes the order of keys in the file irrelevant: ep1 may stand above effect and is
    // still checked against the right effect.
    for (const auto& e : style.entries) {
        if (e.key != first_key) continue;
        const EntryReader r(style, e);
        if (mode == BatchMode::anim) {
            look.anim.effect = r.name(name_keys_of(EFFECTS));
            const EffectRow& row = effect_row(look.anim.effect);
            // Start from the chosen effect's own defaults, so a style that names an effect but no
            // ep1 does not keep the value meant for another effect. A given ep1 or ep2 replaces
            // them in the last pass.
            look.anim.ep1 = row.ep1.def;
            look.anim.ep2 = row.ep2.def;
        } else {
            look.fixed.frame_type = r.name(name_keys_of(FRAME_DESIGNS));
            const FrameRow* row = frame_row(look.fixed.frame_type);
            look.fixed.fp1 = row->fp1.def;
            look.fixed.fp2 = row->fp2.def;
        }
    }
    const auto& keys = mode == BatchMode::anim ? anim_keys() : fixed_keys();
    for (const auto& e : style.entries) {
        // Both were handled above and have no row in the table, so without this skip they would be
        // reported as unknown. For the same reason the list of known keys below names them by
        // hand.
        if (e.key == "mode" || e.key == first_key) continue;
        const EntryReader r(style, e);
        const auto it = keys.find(e.key);
        if (it == keys.end()) {
            std::string list = "mode, " + std::string(first_key);
            for (const auto& [k, reader] : keys) list += ", " + std::string(k);
            r.fail("unknown key; known keys: " + list +
                   (style.written_by.empty() ? std::string() : " (this style was written by Elvarin " + style.written_by + ")"));
        }
        it->second(look, r);
    }
    return look;
}

}  // namespace elvarin
