# libFuzzer targets of the parsers of outside input: the engine's, the
# learner's plans and dictionary texts, line-ups with their text form, the
# settings file, the store's result sets as the program reads them, and PNG
# pictures.
list(APPEND KELVANE_FUZZ_TARGETS fuzz_dictionary fuzz_colour fuzz_plan fuzz_lineup fuzz_settings
  fuzz_result_set fuzz_png)
set(fuzz_dictionary_LINK kelvane_engine)
set(fuzz_colour_LINK kelvane_engine)
set(fuzz_plan_LINK kelvane_glyphs)
set(fuzz_lineup_LINK kelvane_lineup)
set(fuzz_settings_LINK kelvane_store_data)
set(fuzz_result_set_LINK kelvane_lineup kelvane_store_data kelvane_text)
set(fuzz_png_LINK kelvane_png)
