# Whole-program runs: the built program in a copy of the built data folder, its windows watched on
# the X display (run under Xvfb with the gl label).
pkg_check_modules(E2E_X11 REQUIRED IMPORTED_TARGET x11)
drev_test(test_e2e DIR ${CMAKE_CURRENT_LIST_DIR} PROGRAM DEPS PkgConfig::E2E_X11 drev_platform_gfx)
# The runs that drive the display's pointer (gl/): alone, beside no other test.
drev_test(test_e2e_mouse DIR ${CMAKE_CURRENT_LIST_DIR} GL PROGRAM SERIAL DEPS drev_platform_gfx)
