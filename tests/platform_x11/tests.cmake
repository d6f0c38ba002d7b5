# Window tests on a real X display (run under Xvfb with the gl label).
drev_test(test_platform_x11 DIR ${CMAKE_CURRENT_LIST_DIR} DEPS drev_core drev_platform_window LABELS gl)
