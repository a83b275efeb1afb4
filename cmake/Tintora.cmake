# Helpers shared by every folder.

# tintora_library(NAME DEPS...): a static library of every .cpp in the calling folder
# (recursively), with the repository root on the include path.
function(tintora_library name)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# tintora_resources(TARGET ENTRIES type name file type name file ... [LISTS file...]):
# compiles the listed files into TARGET's resource table (the stand-in for a module's resource
# section). A list file, written while building, names more entries: "TYPE NAME FILE" a line.
function(tintora_resources target)
  cmake_parse_arguments(R "" "" "ENTRIES;LISTS" ${ARGN})
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  set(_files ${R_LISTS})
  set(_args)
  foreach(_list ${R_LISTS})
    list(APPEND _args @${_list})
  endforeach()
  list(LENGTH R_ENTRIES _n)
  math(EXPR _last "${_n} - 1")
  foreach(i RANGE 0 ${_last} 3)
    math(EXPR j "${i} + 1")
    math(EXPR k "${i} + 2")
    list(GET R_ENTRIES ${i} _type)
    list(GET R_ENTRIES ${j} _name)
    list(GET R_ENTRIES ${k} _file)
    list(APPEND _files ${_file})
    list(APPEND _args ${_type} ${_name} ${_file})
  endforeach()
  add_custom_command(OUTPUT ${_out}
    COMMAND rescomp ${_out} ${target} ${_args}
    DEPENDS rescomp ${_files}
    COMMENT "Resource table of ${target}" VERBATIM)
  target_sources(${target} PRIVATE ${_out})
endfunction()

# tintora_vectorized(TARGET): the library's loops vectorised wherever the compiler can, not
# only where no scalar remainder is left (the default at -O2). Vectorised loops compute the same
# integers and the same IEEE products; sums of floating-point values stay in their order.
function(tintora_vectorized target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fvect-cost-model=dynamic)
  endif()
endfunction()

# tintora_test(NAME DEPS...): one GoogleTest executable of every .cpp in the calling folder.
# Tests labelled "slow" (set_tests_properties) are kept out of the default run.
function(tintora_test name)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${_srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  tintora_discover_tests(${name})
endfunction()

# Registers the GoogleTest cases of a test program with ctest (label "unit"); the program
# finds the build and source folders in its environment (tests/support/TestEnvironment.cpp).
# Test code itself is compiled without optimisation: that halves the build of the tests, and the
# code under test keeps the libraries' flags.
function(tintora_discover_tests target)
  target_compile_options(${target} PRIVATE -O0)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
  target_compile_definitions(${target} PRIVATE
    "TINTORA_BUILD_DIR_PATH=\"${PROJECT_BINARY_DIR}\""
    "TINTORA_SOURCE_DIR_PATH=\"${PROJECT_SOURCE_DIR}\"")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endfunction()

# tintora_plugin(NAME SOURCES src... [LIBRARIES lib...] [FILTER name] [OUTPUT_DIRECTORY dir]):
# the plug-in file NAME.8bf, a module of hidden symbols that exports ENTRYPOINT (pulled in from
# the kernel library), the window-system control (from the platform library) and its resource
# table. With FILTER it carries every resource of that
# filter (tintora_plugin_resources); without it the caller gives it its resources.
function(tintora_plugin name)
  cmake_parse_arguments(P "" "FILTER;OUTPUT_DIRECTORY" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${name} MODULE ${P_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".8bf"
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(P_OUTPUT_DIRECTORY)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIRECTORY})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${P_LIBRARIES} kernel)
  target_link_options(${name} PRIVATE -Wl,--undefined=ENTRYPOINT
    -Wl,--undefined=TintoraWindowControl)
  if(P_FILTER)
    tintora_plugin_resources(${name} FILTER ${P_FILTER})
  endif()
endfunction()
