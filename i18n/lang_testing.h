#pragma once
// For tests only: the current language is process-wide and settled once, so a
// test that needs a fresh first start forgets it here.

namespace elvarin {

// Makes the next get_current_lang() settle the language again.
void reset_current_lang_for_tests();

}  // namespace elvarin
