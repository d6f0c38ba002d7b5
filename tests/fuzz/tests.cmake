# libFuzzer targets for the readers of outside input. They need clang; with another compiler
# nothing is built. Each target also runs as a bounded test (label "fuzz").
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  file(GLOB fuzz_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fuzz_*.cpp)
  foreach(src ${fuzz_srcs})
    get_filename_component(n ${src} NAME_WE)
    add_executable(${n} ${src})
    target_compile_options(${n} PRIVATE -fsanitize=fuzzer)
    target_link_options(${n} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${n} PRIVATE drev_core)
    add_test(NAME ${n} COMMAND ${n} -runs=20000 -seed=1 -max_len=4096)
    set_tests_properties(${n} PROPERTIES LABELS fuzz ENVIRONMENT DREV_NONINTERACTIVE=1)
  endforeach()
endif()
