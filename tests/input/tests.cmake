# The IO drev and its components; the drev inside the running engine on a real X display.
drev_test(test_input DIR ${CMAKE_CURRENT_LIST_DIR} DEPS drev_input)
drev_test(test_input_gl DIR ${CMAKE_CURRENT_LIST_DIR} GL DEPS drev_input)
