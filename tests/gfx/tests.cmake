# The graphics device layer: recording-device tests without a display, and GL tests under Xvfb.
drev_test(test_gfx DIR ${CMAKE_CURRENT_LIST_DIR}/device DEPS drev_platform_gfx)
drev_test(test_gfx_gl DIR ${CMAKE_CURRENT_LIST_DIR}/gl DEPS drev_platform_gfx PkgConfig::SDL2 LABELS gl)
