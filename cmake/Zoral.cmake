# Helpers shared by every folder's CMakeLists.txt.
#
# zr_library(NAME <target> [QT <Qt components>] [LINK <libs>])
#   A static library of every .cpp/.h under the calling folder (not recursing
#   into sub-folders that have their own CMakeLists.txt).
# zr_test(NAME <target> [LINK <libs>] [GL] [COST <regex> <seconds> ...])
#   One GoogleTest executable of every .cpp under the calling folder; each test
#   is registered with CTest. GL tests run under the Xvfb of scripts/test, the
#   others on Qt's offscreen platform. COST pairs mark the long tests: every
#   test whose full name ("Suite.Test", "Cases/Suite.Test/param") matches a
#   regex gets that CTest COST (about its seconds under the sanitizers), so a
#   parallel run starts it first instead of ending on it. CTest learns the
#   costs of the other tests from the runs themselves.
#
# ZR_SANITIZE=ON builds with AddressSanitizer and UndefinedBehaviorSanitizer
# (any undefined behaviour stops the test) and keeps only the platform and
# library tests; ZR_FUZZ=ON (clang) instruments the libraries for libFuzzer.
# ZR_TSAN=ON builds with ThreadSanitizer and keeps only the map view tests,
# the ones whose code hands pages to background render threads.

set(ZR_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
if((ZR_SANITIZE AND ZR_FUZZ) OR (ZR_TSAN AND (ZR_SANITIZE OR ZR_FUZZ)))
  message(FATAL_ERROR "ZR_SANITIZE, ZR_TSAN and ZR_FUZZ need build folders of their own")
endif()
if(ZR_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(ZR_SANITIZE)
  add_compile_options(${ZR_SANITIZE_FLAGS})
  add_link_options(${ZR_SANITIZE_FLAGS})
endif()
if(ZR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZR_FUZZ needs clang (libFuzzer): configure with CXX=clang++-14 (tests/fuzz/build.sh)")
  endif()
  # Libraries get the coverage hooks only; the fuzz executable links libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link ${ZR_SANITIZE_FLAGS})
  add_link_options(${ZR_SANITIZE_FLAGS})
endif()

set(ZR_PCH_HEADERS <QString> <QStringList> <QList> <QVector> <QByteArray> <QFile> <QDir> <QFileInfo>
    <vector> <string> <memory> <algorithm> <functional> <cstdint>)

# Precompiled headers only where files are compiled one by one. A unity
# batch reads the common headers once anyway, and a GCC precompiled header of
# these is near 200 MB: one per target, a hundred targets, filled the disk.
function(zr_precompiled_headers target)
  if(NOT CMAKE_UNITY_BUILD)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

function(zr_collect_sources out)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # Leave out sub-folders that are libraries of their own.
  file(GLOB_RECURSE _subs CONFIGURE_DEPENDS LIST_DIRECTORIES false
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(_s ${_subs})
    get_filename_component(_d ${_s} DIRECTORY)
    if(NOT _d STREQUAL CMAKE_CURRENT_SOURCE_DIR)
      list(FILTER _all EXCLUDE REGEX "^${_d}/")
    endif()
  endforeach()
  # A folder's main.cpp is its executable's, never the library's.
  list(FILTER _all EXCLUDE REGEX "/main\\.cpp$")
  set(${out} ${_all} PARENT_SCOPE)
endfunction()

function(zr_library)
  cmake_parse_arguments(A "" "NAME" "LINK;QT" ${ARGN})
  zr_collect_sources(_src)
  set(_cpp ${_src})
  list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
  if(NOT _cpp)
    # A folder whose sources are still to come builds as an empty library.
    set(_empty ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}_empty.cpp)
    file(WRITE ${_empty} "")
    list(APPEND _src ${_empty})
  endif()
  add_library(${A_NAME} STATIC ${_src})
  set(_qt Qt6::Core)
  foreach(_c ${A_QT})
    list(APPEND _qt Qt6::${_c})
  endforeach()
  target_link_libraries(${A_NAME} PUBLIC ${_qt} ${A_LINK})
  zr_precompiled_headers(${A_NAME} ${ZR_PCH_HEADERS})
endfunction()

function(zr_test)
  cmake_parse_arguments(A "GL" "NAME" "LINK;COST" ${ARGN})
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  # The sanitized stage also runs the voxel model's, the drill-hole layers'
  # and the vector bodies' tests: their file readers take outside input in
  # code without widgets.
  if(ZR_SANITIZE AND NOT _rel MATCHES "^tests/((platform|libs)(/|$)|scene3d/(voxel|drillholes|vector)$)")
    return()
  endif()
  # The thread-checked stage runs the views' tests and the drill holes'
  # (their extraction places rows on a thread of its own).
  if(ZR_TSAN AND NOT _rel MATCHES "^tests/((map|section)/view(/|$)|scene3d/drillholes$)")
    return()
  endif()
  zr_collect_sources(_src)
  if(NOT _src)
    # A folder whose tests are still to come adds no executable.
    return()
  endif()
  add_executable(${A_NAME} ${_src})
  # QtTest is linked without its interface definitions: they carry absolute
  # source and build paths, which would defeat ccache across clones.
  target_link_libraries(${A_NAME} PRIVATE zr_test_main ${A_LINK} GTest::gtest
                        $<TARGET_FILE:Qt6::Test>)
  target_include_directories(${A_NAME} SYSTEM PRIVATE
                             $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
  zr_precompiled_headers(${A_NAME} ${ZR_PCH_HEADERS} <gtest/gtest.h>)
  # Fixtures live in anonymous namespaces; in a unity build their files are
  # not the main file, which GCC would warn about for every test of them.
  # GoogleTest's assertion macros are if/else statements: one under an if
  # without braces is what they are made for.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${A_NAME} PRIVATE -Wno-subobject-linkage -Wno-dangling-else)
  endif()
  if(ZR_SANITIZE)
    # Built in, so that test discovery and a test run by hand behave as under CTest.
    target_sources(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/sanitizer_defaults.cpp)
  endif()
  if(ZR_TSAN)
    target_sources(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/tsan_defaults.cpp)
  endif()
  # One value per property: the discovery module splits a list value into
  # separate arguments, so a second variable would be lost.
  set(_data "ZR_TEST_DATA=set:${PROJECT_SOURCE_DIR}/tests/data")
  if(A_GL)
    gtest_discover_tests(${A_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT_MODIFICATION "${_data}" TIMEOUT 300)
  else()
    gtest_discover_tests(${A_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                                    ENVIRONMENT_MODIFICATION "${_data}" TIMEOUT 300)
  endif()
  zr_test_costs(${A_NAME} ${A_COST})
endfunction()

# The COST pairs of zr_test. The tests are only known when CTest runs (the
# discovery lists them then, into the variable <target>_TESTS), so the costs
# are set by a script CTest includes after the discovery's own.
function(zr_test_costs target)
  if(NOT ARGN)
    return()
  endif()
  list(LENGTH ARGN _n)
  math(EXPR _odd "${_n} % 2")
  if(_odd)
    message(FATAL_ERROR "zr_test(${target}): COST takes pairs of a regex and seconds")
  endif()
  set(_script "foreach(_t IN LISTS ${target}_TESTS)\n")
  math(EXPR _last "${_n} - 1")
  foreach(_i RANGE 0 ${_last} 2)
    math(EXPR _j "${_i} + 1")
    list(GET ARGN ${_i} _regex)
    list(GET ARGN ${_j} _seconds)
    if(NOT _seconds MATCHES "^[0-9]+$")
      message(FATAL_ERROR "zr_test(${target}): COST of \"${_regex}\" is not a number of seconds")
    endif()
    string(APPEND _script "  if(_t MATCHES [=[${_regex}]=])\n"
                          "    set_tests_properties(\"\${_t}\" PROPERTIES COST ${_seconds})\n"
                          "  endif()\n")
  endforeach()
  string(APPEND _script "endforeach()\n")
  set(_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_costs.cmake)
  file(WRITE ${_file} "${_script}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_file})
endfunction()
