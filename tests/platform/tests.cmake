# The platform layers: unit tests without a display, and the window and device on a real X
# display (run under Xvfb with the gl label).
drev_test(test_platform DIR ${CMAKE_CURRENT_LIST_DIR}
  DEPS drev_platform_sys drev_platform_window drev_platform_gfx drev_platform_input drev_platform_sound
    drev_platform_net drev_core)
# Window tests read the generated splash picture.
add_dependencies(test_platform data)
drev_test(test_platform_gfx_gl DIR ${CMAKE_CURRENT_LIST_DIR}/gfx GL DEPS drev_platform_gfx PkgConfig::SDL2)
drev_test(test_platform_window_gl DIR ${CMAKE_CURRENT_LIST_DIR}/window GL DEPS drev_core drev_platform_window)
