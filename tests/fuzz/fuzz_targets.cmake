# libFuzzer targets of the parsers of outside input: the engine's, and the
# learner's plans and dictionary texts.
list(APPEND KELVANE_FUZZ_TARGETS fuzz_dictionary fuzz_colour fuzz_plan)
set(fuzz_dictionary_LINK kelvane_engine)
set(fuzz_colour_LINK kelvane_engine)
set(fuzz_plan_LINK kelvane_glyphs)
