# libFuzzer targets of the engine's parsers of outside input.
list(APPEND KELVANE_FUZZ_TARGETS fuzz_dictionary fuzz_colour)
set(fuzz_dictionary_LINK kelvane_engine)
set(fuzz_colour_LINK kelvane_engine)
