# Build settings of the program, written into one generated header (pq_settings.h).
set(PQ_MAP_SCRIPT_BASE "http://maps.google.com" CACHE STRING "Map script service: scheme and host")
set(PQ_MAP_API_KEY "Pathquill_placeholder_key-000000000000000000000000000000000000000000000000000000000000"
    CACHE STRING "API key of the map script service (86 letters, digits, - and _)")
set(PQ_IP_LOCATION_BASE "http://brindlemoor.com" CACHE STRING "IP-to-location script service: scheme and host")
set(PQ_PLACE_NAME_BASE "http://ws.geonames.org" CACHE STRING "Place-name service: scheme and host")
set(PQ_MARKER_ICON_URL "http://brindlemoor.com/img/marker.png" CACHE STRING "Marker icon (20 x 34 pixels)")
set(PQ_MAKER_URL "http://brindlemoor.com" CACHE STRING "The maker's web address, target of the dialog's link")

# The settings are written into the page and into script calls as they are: refuse values
# that could break out of an attribute or a script string.
if(NOT PQ_MAP_API_KEY MATCHES "^[A-Za-z0-9_-]+$")
  message(FATAL_ERROR "PQ_MAP_API_KEY must consist of letters, digits, - and _")
endif()
string(LENGTH "${PQ_MAP_API_KEY}" _pq_key_length)
if(NOT _pq_key_length EQUAL 86)
  message(FATAL_ERROR "PQ_MAP_API_KEY must be 86 characters long, not ${_pq_key_length}")
endif()
foreach(_pq_url PQ_MAP_SCRIPT_BASE PQ_IP_LOCATION_BASE PQ_PLACE_NAME_BASE PQ_MARKER_ICON_URL PQ_MAKER_URL)
  if(NOT ${_pq_url} MATCHES "^https?://[A-Za-z0-9._~:/?#@!$&()*+,;=%-]+$" OR ${_pq_url} MATCHES "[\"'<>\\\\]")
    message(FATAL_ERROR "${_pq_url} is not a plain http or https address: '${${_pq_url}}'")
  endif()
endforeach()

set(PQ_SETTINGS_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/pq_settings.h.in ${PQ_SETTINGS_DIR}/pq_settings.h @ONLY)
