# GoogleTest from Debian's sources, built with the cross compiler, and the helper
# that registers a test executable with CTest (run through the Wine wrapper).
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# tamby_add_gtest(NAME exe SOURCES ... [LIBS ...] [INCLUDES ...] [LOCKS lock...] [BOTH_LAYOUTS])
# LOCKS names shared state the tests change (wine_registry: HKLM/HKCU keys of the
# prefix; sheethost: the installed client), so CTest never runs two such at once.
# BOTH_LAYOUTS registers the tests once more as Layout2.<test>, run with the client
# library's second memory layout (TAMBY_LAYOUT=2).
function(tamby_add_gtest)
  cmake_parse_arguments(T "BOTH_LAYOUTS" "NAME" "SOURCES;LIBS;INCLUDES;LOCKS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE gtest_main ${T_LIBS})
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests ${T_INCLUDES})
  set(props TIMEOUT 120)
  if(T_LOCKS)
    list(APPEND props RESOURCE_LOCK "${T_LOCKS}")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    PROPERTIES ${props})
  if(T_BOTH_LAYOUTS)
    gtest_discover_tests(${T_NAME}
      TEST_PREFIX Layout2.
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
      PROPERTIES ${props} ENVIRONMENT TAMBY_LAYOUT=2)
  endif()
endfunction()
