# The lint build's header check: every header compiles on its own (each includes what it uses).

file(GLOB_RECURSE merko_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
     ${CMAKE_SOURCE_DIR}/app/*.h ${CMAKE_SOURCE_DIR}/console/*.h ${CMAKE_SOURCE_DIR}/matrix/*.h
     ${CMAKE_SOURCE_DIR}/store/*.h ${CMAKE_SOURCE_DIR}/solver/*.h ${CMAKE_SOURCE_DIR}/numeric/*.h
     ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/shell/*.h ${CMAKE_SOURCE_DIR}/tests/*.h ${CMAKE_SOURCE_DIR}/bench/*.h)
set(header_units)
foreach(header ${merko_headers})
  string(MAKE_C_IDENTIFIER ${header} unit)
  set(unit_file ${CMAKE_BINARY_DIR}/header_check/${unit}.cpp)
  file(CONFIGURE OUTPUT ${unit_file} CONTENT "#include \"${header}\"\n")
  list(APPEND header_units ${unit_file})
endforeach()
add_library(merko_header_check OBJECT ${header_units})
target_include_directories(merko_header_check PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(merko_header_check PRIVATE merko_test_support)
if(TARGET merko_bench_support)
  find_package(benchmark REQUIRED)
  target_link_libraries(merko_header_check PRIVATE merko_bench_support benchmark::benchmark)
endif()
