# GoogleTest from Debian's sources, built with the cross compiler, and the helper
# that registers a test executable with CTest (run through the Wine wrapper).
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# tamby_test_locks(target props_var lock...): what the locks of a test executable mean.
# wine_registry (keys of HKLM/HKCU, files on drive C): the executable runs in a Wine
# prefix of its own (winerun.sh --own-prefix), beside all other tests. Any other name
# (sheethost: the installed client) becomes a RESOURCE_LOCK in props_var, so CTest never
# runs two tests that hold it at once.
function(tamby_test_locks target props_var)
  set(locks ${ARGN})
  if("wine_registry" IN_LIST locks)
    list(REMOVE_ITEM locks wine_registry)
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${TAMBY_WINERUN} --own-prefix)
  endif()
  if(locks)
    set(${props_var} ${${props_var}} RESOURCE_LOCK "${locks}" PARENT_SCOPE)
  endif()
endfunction()

# tamby_add_shuffled_pass(target property...): one more CTest test, Shuffled.<target>,
# that runs all of the executable's tests in one process in a random order, so that a
# test that depends on another's leftovers, or leaves some, fails. GoogleTest takes the
# seed from the clock and prints it first ("Randomizing tests' orders with a seed of
# N"); GTEST_RANDOM_SEED=N in the environment runs that order again.
function(tamby_add_shuffled_pass target)
  add_test(NAME Shuffled.${target} COMMAND ${target} --gtest_shuffle)
  # Started first (a higher cost than any single test's): it is the longest.
  set_tests_properties(Shuffled.${target} PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin COST 1000 ${ARGN})
endfunction()

# tamby_add_gtest(NAME exe SOURCES ... [LIBS ...] [INCLUDES ...] [LOCKS lock...] [BOTH_LAYOUTS])
# LOCKS as tamby_test_locks takes them. BOTH_LAYOUTS registers the tests once more as
# Layout2.<test>, run with the client library's second memory layout (TAMBY_LAYOUT=2).
# Every test runs in a process of its own, and all of them once more in the
# executable's shuffled pass (first layout only).
function(tamby_add_gtest)
  cmake_parse_arguments(T "BOTH_LAYOUTS" "NAME" "SOURCES;LIBS;INCLUDES;LOCKS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE testmain ${T_LIBS})
  if(T_INCLUDES)
    target_include_directories(${T_NAME} PRIVATE ${T_INCLUDES})
  endif()
  set(props TIMEOUT 120)
  tamby_test_locks(${T_NAME} props ${T_LOCKS})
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
  tamby_add_shuffled_pass(${T_NAME} ${props})
endfunction()
