# Whole-program runs: the built program in a copy of the built data folder, its windows watched on
# the X display (run under Xvfb with the gl label).
pkg_check_modules(E2E_X11 REQUIRED IMPORTED_TARGET x11)
drev_test(test_e2e DIR ${CMAKE_CURRENT_LIST_DIR} DEPS PkgConfig::E2E_X11 LABELS gl)
target_compile_definitions(test_e2e PRIVATE DREV_PROGRAM="$<TARGET_FILE:zorblins>")
add_dependencies(test_e2e zorblins data)
if(DREV_E2E_MESA_DRIVER)
  target_compile_definitions(test_e2e PRIVATE DREV_E2E_KEEP_LOADED="${DREV_E2E_MESA_DRIVER}")
endif()
