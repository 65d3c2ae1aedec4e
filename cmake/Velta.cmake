# Helpers shared by the subprojects: one library per subproject with its
# public headers under velta/..., exported as Velta::<subproject>, and one
# GoogleTest executable per subproject.

function(velta_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
  velta_export(${name})
endfunction()

# Makes the library velta_<x> of the current subproject part of the package
# as Velta::<x> (also its name inside the build): its public headers
# velta/<x>/ are installed and used from the source tree or the prefix, and
# a program linking it builds as C++20 and, in a sanitized build, links the
# sanitizers' runtime.
function(velta_export name)
  string(REGEX REPLACE "^velta_" "" export_name ${name})
  get_target_property(type ${name} TYPE)
  set(scope PUBLIC)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
                                              $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(${name} ${scope} cxx_std_20)
  if(VELTA_SANITIZE)
    target_link_options(${name} INTERFACE -fsanitize=address,undefined)
  endif()
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${export_name})
  add_library(Velta::${export_name} ALIAS ${name})
  install(TARGETS ${name} EXPORT VeltaTargets)
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/velta/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velta
          FILES_MATCHING PATTERN "*.h")
endfunction()

# The compile settings of test code (the test executables and their support
# libraries); the libraries under test keep the flags of the build.
function(velta_test_flags target)
  if(VELTA_SANITIZE)
    # GCC 12 reports false maybe-uninitialized warnings inside libstdc++'s
    # <regex> when it is instrumented; the libraries keep the full check.
    # Unoptimised, the instrumented test code compiles about a third faster
    # and the suite runs no slower (the last -O wins).
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized -O0)
  endif()
endfunction()

# Test sources shared with other subprojects' tests or programs, compiled
# once into the library <library>_test_support and left out of
# <library>_tests, which links it. A static library: a program takes the
# files it calls, none of which registers anything at start-up by itself.
function(velta_test_support name)
  if(NOT VELTA_TESTS)
    return()
  endif()
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_library(${name}_test_support STATIC ${ARGN})
  target_link_libraries(${name}_test_support PUBLIC ${name})
  velta_test_flags(${name}_test_support)
endfunction()

function(velta_tests name)
  if(NOT VELTA_TESTS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  set(libraries ${name} ${ARGN})
  if(TARGET ${name}_test_support)
    get_target_property(support_sources ${name}_test_support SOURCES)
    list(REMOVE_ITEM sources ${support_sources})
    list(APPEND libraries ${name}_test_support)
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ${libraries} GTest::gtest GTest::gtest_main)
  velta_test_flags(${name}_tests)
  # The test files compile in batches of eight, one translation unit each, so
  # that they share the parsing of the heavy headers and the instantiations;
  # enough batches stay to keep two cores busy until the executables link.
  # A helper at file level (anonymous namespace or not) therefore needs a
  # name of its own among the subproject's test files, and a helper that two
  # files share belongs in their support header.
  set_target_properties(${name}_tests PROPERTIES UNITY_BUILD ${VELTA_UNITY_TESTS}
                                                 UNITY_BUILD_BATCH_SIZE 8)
  if(VELTA_UNITY_TESTS)
    # GCC takes a test file included into a batch for a header and warns that
    # its fixtures in anonymous namespaces differ between includers; each
    # file is included once.
    target_compile_options(${name}_tests PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  # The sanitizer options and the test databases come from the environment
  # that scripts/test.sh sets up.
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT LC_ALL=C)
endfunction()
