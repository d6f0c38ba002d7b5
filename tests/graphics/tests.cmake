# The graphics library: tests on the recording device without a display, and a few GL frames
# under Xvfb. Both read the built data folder (effects, Methods.xml, generated textures).
drev_test(test_graphics DIR ${CMAKE_CURRENT_LIST_DIR} DEPS drev_graphics drev_platform_sound)
drev_test(test_graphics_gl DIR ${CMAKE_CURRENT_LIST_DIR} GL DEPS drev_graphics)
foreach(t test_graphics test_graphics_gl)
  if(TARGET ${t})
    add_dependencies(${t} data)
  endif()
endforeach()
# The real program in a fixture data folder under Xvfb: frames, a capture, a clean exit.
drev_test(test_graphics_e2e DIR ${CMAKE_CURRENT_LIST_DIR}/e2e PROGRAM DEPS drev_platform_gfx)
