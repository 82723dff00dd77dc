# libFuzzer targets of the parsers of outside input: the engine's, the
# learner's plans and dictionary texts, and line-ups with their text form.
list(APPEND KELVANE_FUZZ_TARGETS fuzz_dictionary fuzz_colour fuzz_plan fuzz_lineup)
set(fuzz_dictionary_LINK kelvane_engine)
set(fuzz_colour_LINK kelvane_engine)
set(fuzz_plan_LINK kelvane_glyphs)
set(fuzz_lineup_LINK kelvane_lineup)
