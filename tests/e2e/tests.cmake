# Whole-program runs: the built program in a copy of the built data folder, its windows watched on
# the X display (run under Xvfb with the gl label).
pkg_check_modules(E2E_X11 REQUIRED IMPORTED_TARGET x11)
drev_test(test_e2e DIR ${CMAKE_CURRENT_LIST_DIR} DEPS PkgConfig::E2E_X11 LABELS gl)
target_compile_definitions(test_e2e PRIVATE DREV_PROGRAM="$<TARGET_FILE:zorblins>")
add_dependencies(test_e2e zorblins data)
if(DREV_SANITIZE)
  # Mesa's software driver is unloaded before the leak check runs, which leaves what it still
  # holds looking lost and unattributable; a sanitized program runs with the driver kept loaded.
  find_file(DREV_E2E_MESA_DRIVER swrast_dri.so
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib64/dri /usr/lib/dri NO_DEFAULT_PATH)
  if(DREV_E2E_MESA_DRIVER)
    target_compile_definitions(test_e2e PRIVATE DREV_E2E_KEEP_LOADED="${DREV_E2E_MESA_DRIVER}")
  endif()
endif()
