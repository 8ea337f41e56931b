# Shared build settings and the helpers every folder uses.

function(pelvo_options_target)
  add_library(pelvo_options INTERFACE)
  target_compile_features(pelvo_options INTERFACE cxx_std_20)
  target_compile_options(pelvo_options INTERFACE
    -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  # Every Polish literal has to be turned into a QString on purpose (UTF-8),
  # never through an implicit conversion from char*.
  target_compile_definitions(pelvo_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_STRICT_ITERATORS)
  target_include_directories(pelvo_options INTERFACE ${PROJECT_SOURCE_DIR})
  if(PELVO_SANITIZE)
    # Line tables are all a sanitizer report needs; full debug information in
    # every statically linked test program would fill a small build disk.
    target_compile_options(pelvo_options INTERFACE
      -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer -g1)
    target_link_options(pelvo_options INTERFACE -fsanitize=address,undefined)
  endif()
endfunction()

# pelvo_add_module(NAME SOURCES_VAR DEPS...)
# Creates the library of one folder from the sources its CMakeLists.txt lists.
# A folder that lists no source yet becomes an interface library, so that
# dependants can already name it. Further libraries may be added to
# <PREFIX>_DEPS (CORE_DEPS for CORE_SOURCES, and so on).
function(pelvo_add_module name sources_var)
  set(_srcs ${${sources_var}})
  string(REGEX REPLACE "_SOURCES$" "_DEPS" _deps_var ${sources_var})
  list(APPEND ARGN ${${_deps_var}})
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_link_libraries(${name} PUBLIC pelvo_options ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE pelvo_options ${ARGN})
  endif()
endfunction()

# pelvo_add_tests(NAME SOURCES_VAR [GUI] [FAST_UNWIND] [FIRST] DEPS...): one test
# executable per folder. GUI gives the tests a QApplication (offscreen unless
# a platform is set), otherwise they get a QCoreApplication. FAST_UNWIND lets
# the sanitizer build trace allocations by frame pointers: the slow unwinder
# that test.sh sets is needed only where a leak's stack must reach through
# libraries without them (TLS), and it makes a storage test over a company of
# a few hundred persons take many times longer. FIRST has CTest start the
# folder's tests before the others, so that its long ones do not end a
# parallel run alone.
function(pelvo_add_tests name sources_var)
  set(_srcs ${${sources_var}})
  if(NOT _srcs)
    return()
  endif()
  set(_deps ${ARGN})
  string(REGEX REPLACE "_SOURCES$" "_DEPS" _deps_var ${sources_var})
  list(APPEND _deps ${${_deps_var}})
  set(_gui OFF)
  if("GUI" IN_LIST _deps)
    set(_gui ON)
    list(REMOVE_ITEM _deps GUI)
  endif()
  set(_props ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 900)
  if("FAST_UNWIND" IN_LIST _deps)
    list(REMOVE_ITEM _deps FAST_UNWIND)
    list(APPEND _props ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::fast_unwind_on_malloc=1")
  endif()
  if("FIRST" IN_LIST _deps)
    list(REMOVE_ITEM _deps FIRST)
    list(APPEND _props COST 1000)
  endif()
  add_executable(${name} ${_srcs} ${PROJECT_SOURCE_DIR}/tests/common/TestMain.cpp)
  target_link_libraries(${name} PRIVATE pelvo_options pelvo_platform GTest::gtest GTest::gmock Qt6::Test ${_deps})
  if(_gui)
    target_compile_definitions(${name} PRIVATE PELVO_GUI_TESTS)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  endif()
  target_compile_definitions(${name} PRIVATE
    PELVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PELVO_SCHEMAS_DIR="${PROJECT_SOURCE_DIR}/resources/schemas/official")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    # The sanitizer build traces every allocation with the slow unwinder, so
    # a storage test over a company's years takes minutes on a busy machine.
    PROPERTIES ${_props})
endfunction()

# pelvo_add_test_folder(NAME [GUI] [FAST_UNWIND] [FIRST] DEPS...): the test executable of the
# current folder from every *Test.cpp and header in it.
function(pelvo_add_test_folder name)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(_TEST_FOLDER_SOURCES ${_srcs})
  pelvo_add_tests(${name} _TEST_FOLDER_SOURCES ${ARGN})
endfunction()
