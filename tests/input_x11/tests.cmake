# The IO drev inside the running engine on a real X display (run under Xvfb with the gl label).
drev_test(test_input_x11 DIR ${CMAKE_CURRENT_LIST_DIR} DEPS drev_input LABELS gl)
