# drev_library(name DIR dir [DEPS ...]): one static library of every .cpp under dir.
# Sources are globbed so that adding a class needs no edit here.
function(drev_library name)
  cmake_parse_arguments(L "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${L_DIR}/*.cpp)
  if(NOT srcs)
    # A layer with no sources yet still links as a dependency.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPS})
  if(DREV_FUZZ)
    # Without coverage in the code under test, the fuzz targets mutate blind.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# drev_test(name DIR dir [GL] [PROGRAM] [SERIAL] [DEPS ...] [LABELS ...]): one GoogleTest executable.
# Display tests always live in gl/ subfolders and programs runs in e2e/: without GL the
# executable takes every .cpp under dir outside those; with GL it takes dir/gl and gets the
# gl label (run under Xvfb). PROGRAM: the tests run the built program (DREV_PROGRAM) in a copy
# of the built data folder, under Xvfb. SERIAL: no other test runs beside them (they drive the
# display's one pointer and keyboard).
function(drev_test name)
  cmake_parse_arguments(T "GL;PROGRAM;SERIAL" "DIR" "DEPS;LABELS" ${ARGN})
  if(T_GL OR T_PROGRAM)
    list(APPEND T_LABELS gl)
  endif()
  if(T_GL)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${T_DIR}/gl/*.cpp)
  else()
    file(GLOB_RECURSE all CONFIGURE_DEPENDS ${T_DIR}/*.cpp)
    set(srcs)
    foreach(src ${all})
      file(RELATIVE_PATH rel ${T_DIR} ${src})
      if(NOT rel MATCHES "(^|/)(gl|e2e)/")
        list(APPEND srcs ${src})
      endif()
    endforeach()
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_DEPS} drev_test_common GTest::gtest_main GTest::gmock)
  if(T_GL OR T_PROGRAM)
    target_link_libraries(${name} PRIVATE drev_test_gl_support ${CMAKE_DL_LIBS})
  endif()
  if(T_PROGRAM)
    target_compile_definitions(${name} PRIVATE DREV_PROGRAM="$<TARGET_FILE:zorblins>")
    add_dependencies(${name} zorblins data)
  endif()
  # Fixtures find the source tree and the built data folder through these.
  target_compile_definitions(${name} PRIVATE DREV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" DREV_DATA_DIR="${DREV_DATA_DIR}")
  set(props ENVIRONMENT DREV_NONINTERACTIVE=1)
  if(T_LABELS)
    list(APPEND props LABELS ${T_LABELS})
  endif()
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${props} DISCOVERY_TIMEOUT 60)
endfunction()
