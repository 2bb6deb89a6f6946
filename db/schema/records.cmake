# Quarnel record layer: record buffer, record sets, row indexes and the database object
# (target quarnel, the whole database library), with its tests, the damaged-file sweep,
# the fuzz target and the benchmark.
set(PQ_RECORDS_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(quarnel STATIC
  ${PQ_RECORDS_DIR}/src/record_buffer.cpp
  ${PQ_RECORDS_DIR}/src/record_set.cpp
  ${PQ_RECORDS_DIR}/src/row_index.cpp
  ${PQ_RECORDS_DIR}/src/database_object.cpp
)
target_include_directories(quarnel
  PUBLIC ${PQ_RECORDS_DIR}/include
  PRIVATE ${PQ_RECORDS_DIR}/src)
target_link_libraries(quarnel PUBLIC quarnel_schema quarnel_storage)

# Tests: real files in temporary folders, in both trees.
add_library(quarnel_records_testing STATIC EXCLUDE_FROM_ALL ${PQ_RECORDS_DIR}/tests/records_support.cpp)
target_include_directories(quarnel_records_testing PUBLIC ${PQ_RECORDS_DIR}/src ${PQ_RECORDS_DIR}/tests)
target_link_libraries(quarnel_records_testing PUBLIC quarnel quarnel_db_testing ${PQ_GTEST_MAIN})

pq_test(records_buffer_test SOURCES ${PQ_RECORDS_DIR}/tests/records_buffer_test.cpp
        LIBS quarnel_records_testing)
pq_test(records_set_test SOURCES ${PQ_RECORDS_DIR}/tests/records_set_test.cpp
        LIBS quarnel_records_testing)
pq_test(records_database_test SOURCES ${PQ_RECORDS_DIR}/tests/records_database_test.cpp
        LIBS quarnel_records_testing)
pq_test(records_index_test SOURCES ${PQ_RECORDS_DIR}/tests/records_index_test.cpp
        LIBS quarnel_records_testing)
pq_test(records_route_test SOURCES ${PQ_RECORDS_DIR}/tests/records_route_test.cpp
        LIBS quarnel_records_testing)
# The golden route file written by the native build; Windows trees reach it through Wine's
# drive for the root of the file system.
set(PQ_RECORDS_GOLDEN ${PQ_RECORDS_DIR}/tests/data/route3.kroute)
if(CMAKE_CROSSCOMPILING)
  set(PQ_RECORDS_GOLDEN "Z:${PQ_RECORDS_GOLDEN}")
endif()
target_compile_definitions(records_route_test PRIVATE PQ_RECORDS_GOLDEN_ROUTE="${PQ_RECORDS_GOLDEN}")

# The damaged-file sweep. Under the sanitizers an allocation above 64 MB fails the test:
# a damaged file must not make the library ask for memory without bound.
# Windows trees, where each file costs more under Wine, visit every third offset.
if(CMAKE_CROSSCOMPILING)
  set(PQ_DAMAGE_ENV "PQ_DAMAGE_STRIDE=3")
else()
  set(PQ_DAMAGE_ENV "ASAN_OPTIONS=max_allocation_size_mb=64:detect_leaks=1")
endif()
pq_test(damaged_sweep_test
        SOURCES ${PQ_RECORDS_DIR}/tests/damaged_sweep_test.cpp ${PQ_RECORDS_DIR}/tests/damaged_walk.cpp
        LIBS quarnel_records_testing
        ENV ${PQ_DAMAGE_ENV})

# The fuzz target (clang and libFuzzer; see fuzz/README.md) and the benchmark (an optimised
# tree without sanitizers). Neither is built unless asked for.
option(PQ_FUZZ "Build the libFuzzer target of the database library (clang, native)" OFF)
option(PQ_BENCH "Build the database benchmark (optimised, no sanitizers)" OFF)
if(PQ_FUZZ)
  foreach(t quarnel_storage quarnel_schema quarnel)
    target_compile_options(${t} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  add_subdirectory(${PQ_RECORDS_DIR}/../../fuzz ${CMAKE_BINARY_DIR}/fuzz)
endif()
if(PQ_BENCH)
  add_subdirectory(${PQ_RECORDS_DIR}/../../bench ${CMAKE_BINARY_DIR}/bench)
endif()
