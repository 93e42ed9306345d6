/*
 * Gives an effect's table row, or nullptr when it has no renderer.
 */
#include "animated/effects/effects_p.h"

namespace elvarin::detail {

const EffectRow* find_renderer(std::string_view effect) {
    const EffectRow& row = effect_row(effect);
    return row.render ? &row : nullptr;
}

}  // namespace elvarin::detail
