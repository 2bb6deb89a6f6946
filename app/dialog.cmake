# Entry point, main dialog, hyperlink and marker image. The route entry text is pure logic
# in pqapp_core; the rest builds in the Windows trees.
target_sources(pqapp_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/route_text.cpp)

pq_test(route_text_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/route_text_test.cpp
        LIBS pqapp_core)

if(NOT PQ_WINDOWS)
  # The committed images are the ones resources/draw_images.py draws.
  find_program(PQ_PYTHON3 NAMES python3)
  if(PQ_PYTHON3)
    add_test(NAME resource_images_current
             COMMAND ${PQ_PYTHON3} ${PROJECT_SOURCE_DIR}/resources/draw_images.py --check)
  endif()
  return()
endif()

add_library(pqapp_dialog STATIC
  ${CMAKE_CURRENT_LIST_DIR}/main_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hyperlink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pq_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/route_files.cpp)
target_include_directories(pqapp_dialog PUBLIC ${CMAKE_CURRENT_LIST_DIR}
                           ${PROJECT_SOURCE_DIR}/resources)
target_link_libraries(pqapp_dialog PUBLIC pqapp_bridge pqapp_core quarnel
                      comctl32 comdlg32 shell32 ole32 oleaut32 uuid windowscodecs)

add_executable(pathquill WIN32 ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_compile_options(pathquill PRIVATE -municode)
target_link_options(pathquill PRIVATE -municode)
target_link_libraries(pathquill PRIVATE pqapp_dialog pathquill_resources)

# The host window class registers itself from a static object: webhost is an object
# library, so that object is always linked in.
target_link_libraries(pathquill PRIVATE webhost)

# Tests on the real dialog from the real template. Each runs in a folder of its own, since
# the dialog writes and deletes map.html next to the executable.
function(pq_dialog_test name)
  pq_test(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/${name}.cpp ${ARGN}
          LIBS pqapp_dialog pathquill_resources)
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tests/${name})
endfunction()

# A dialog test whose ctest name differs from its source's name.
function(pq_dialog_test_named name source)
  pq_test(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/${source} ${ARGN}
          LIBS pqapp_dialog pathquill_resources)
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tests/${name})
endfunction()

pq_dialog_test(main_dialog_test)
pq_dialog_test(hyperlink_test)
pq_dialog_test(resources_test)
# The link's underline, from the pixels the real dialog paints.
pq_dialog_test_named(app_link_underline_test link_underline_test.cpp)
# "Load Route" and "Save Route" through the system's file dialogs, cancelled.
pq_dialog_test_named(app_file_dialogs_test file_dialogs_test.cpp)
# The dialog with the real host window class.
pq_dialog_test(real_host_test)
target_link_libraries(real_host_test PRIVATE webhost)
# Route files saved and loaded through the dialog; the file layer's fault hook makes a save
# fail part-way.
pq_dialog_test(route_files_test)
target_include_directories(route_files_test PRIVATE ${PROJECT_SOURCE_DIR}/db/storage/src)
# The route file written by the native build, reached through Wine's drive for the root.
target_compile_definitions(route_files_test PRIVATE
  PQ_NATIVE_ROUTE_FILE="Z:${PROJECT_SOURCE_DIR}/db/schema/tests/data/route3.kroute")

# Starts pathquill.exe (copied next to the test into a folder of its own) and closes it.
pq_test(blackbox_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/blackbox_test.cpp)
add_dependencies(blackbox_test pathquill)
