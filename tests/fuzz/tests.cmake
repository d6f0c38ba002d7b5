# libFuzzer targets for the readers of outside input. They need clang; with another compiler
# nothing is built. Configure with -DDREV_FUZZ=ON so that the libraries carry coverage too.
# Each target makes its own seeds and also runs as a bounded test (label "fuzz"): a fixed number
# of inputs from a fixed seed, a few seconds each.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Inputs per bounded run; targets that write a file or build objects per input get fewer.
  set(fuzz_runs_default 20000)
  set(fuzz_runs_fuzz_cogfiles 3000)
  set(fuzz_runs_fuzz_dds 100000)
  set(fuzz_runs_fuzz_streams 8000)
  set(fuzz_runs_fuzz_console 4000)
  set(fuzz_runs_fuzz_effect 8000)
  set(fuzz_runs_fuzz_image 10000)
  set(fuzz_runs_fuzz_dmf 6000)
  set(fuzz_runs_fuzz_3ds 8000)
  # Targets of readers that live in the graphics library.
  set(fuzz_graphics fuzz_dmf fuzz_3ds)
  file(GLOB fuzz_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fuzz_*.cpp)
  foreach(src ${fuzz_srcs})
    get_filename_component(n ${src} NAME_WE)
    add_executable(${n} ${src})
    target_compile_options(${n} PRIVATE -fsanitize=fuzzer)
    target_link_options(${n} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${n} PRIVATE drev_core)
    if(TARGET drev_platform_gfx)
      target_link_libraries(${n} PRIVATE drev_platform_gfx)
    endif()
    if(n IN_LIST fuzz_graphics AND TARGET drev_graphics)
      target_link_libraries(${n} PRIVATE drev_graphics)
    endif()
    set(runs ${fuzz_runs_default})
    if(DEFINED fuzz_runs_${n})
      set(runs ${fuzz_runs_${n}})
    endif()
    # -timeout: an input that takes seconds is a fault of its own.
    add_test(NAME ${n} COMMAND ${n} -runs=${runs} -seed=1 -max_len=4096 -timeout=10)
    set_tests_properties(${n} PROPERTIES LABELS fuzz TIMEOUT 120 ENVIRONMENT DREV_NONINTERACTIVE=1)
  endforeach()
endif()
