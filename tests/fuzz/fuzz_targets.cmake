# libFuzzer targets of the parsers of outside input: the engine's, the
# learner's plans and dictionary texts, line-ups with their text form, and
# PNG pictures.
list(APPEND KELVANE_FUZZ_TARGETS fuzz_dictionary fuzz_colour fuzz_plan fuzz_lineup)
list(APPEND KELVANE_FUZZ_TARGETS fuzz_png)
set(fuzz_dictionary_LINK kelvane_engine)
set(fuzz_colour_LINK kelvane_engine)
set(fuzz_plan_LINK kelvane_glyphs)
set(fuzz_lineup_LINK kelvane_lineup)
set(fuzz_png_LINK kelvane_png)
