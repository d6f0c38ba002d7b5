# The XML reader is measured against pugixml reading the same file.
pkg_check_modules(PUGIXML IMPORTED_TARGET pugixml)
if(PUGIXML_FOUND)
  target_link_libraries(bench_xml PRIVATE PkgConfig::PUGIXML)
else()
  message(STATUS "pugixml not found: bench_xml is not built")
  set_target_properties(bench_xml PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()
