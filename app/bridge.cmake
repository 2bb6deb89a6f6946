# Map page writer and script bridge.
# Pure logic (page text, call texts, answer parsing) goes into pqapp_core; the part that talks
# to the page's document is pqapp_bridge, in the Windows trees.
target_sources(pqapp_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/map_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_text.cpp)

pq_test(map_page_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/map_page_test.cpp LIBS pqapp_core)
pq_test(script_text_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/script_text_test.cpp
        LIBS pqapp_core)

if(PQ_WINDOWS)
  # The application state lives here too: the bridge reads the route and sets the last click.
  add_library(pqapp_bridge STATIC
    ${CMAKE_CURRENT_LIST_DIR}/script_bridge.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_state.cpp)
  # The host window's messages come from its public header; nothing of webhost is linked.
  target_include_directories(pqapp_bridge PUBLIC ${CMAKE_CURRENT_LIST_DIR}
                             PRIVATE ${PROJECT_SOURCE_DIR}/resources
                                     ${PROJECT_SOURCE_DIR}/webhost/include)
  target_link_libraries(pqapp_bridge PUBLIC pqapp_core ole32 oleaut32 uuid)

  pq_test(script_bridge_test
          SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/script_bridge_test.cpp
                  ${CMAKE_CURRENT_LIST_DIR}/tests/fake_page.c
          LIBS pqapp_bridge)
  target_include_directories(script_bridge_test PRIVATE ${PROJECT_SOURCE_DIR}/resources
                                                        ${PROJECT_SOURCE_DIR}/webhost/include)

  # The bridge through the real host window and the host's control stand-in with a page.
  pq_test(app_bridge_host_test
          SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/bridge_host_test.cpp
          LIBS pqapp_bridge webhost webhost_test_fakes)
else()
  # The page in headless Chromium against a stand-in map script API on 127.0.0.1. The tool
  # writes the page with the test server's addresses and prints the bridge's call texts.
  add_executable(pq_map_page_tool ${CMAKE_CURRENT_LIST_DIR}/tests/page/map_page_tool.cpp)
  target_link_libraries(pq_map_page_tool PRIVATE pqapp_core)
  find_program(PQ_NODE NAMES node nodejs)
  if(NOT PQ_NODE)
    set(PQ_NODE node) # reported when the test runs
  endif()
  add_test(NAME map_page_chromium
           COMMAND ${PQ_NODE} ${CMAKE_CURRENT_LIST_DIR}/tests/page/map_page_test.js
                   $<TARGET_FILE:pq_map_page_tool>)
  set_tests_properties(map_page_chromium PROPERTIES TIMEOUT 180)
endif()
