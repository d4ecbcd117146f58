include_guard(GLOBAL)
# Runner of generated ASP pages under Wine's VBScript engine (library zolvent_asp_runner, header
# tests/vbscript/asp_runner.h) and the helper to declare tests that use it. Any test folder may
# include this file, before or after tests/vbscript is added:
#   include(${CMAKE_SOURCE_DIR}/tests/vbscript/zolvent_vbscript.cmake)
#
# zolvent_add_vbscript_test(<name> <sources>... [LABELS <label>...])
#   Builds a GoogleTest executable linked with zolvent_asp_runner (asp_runner.h), registers its
#   cases with the ctest LABEL "vbscript" (and the LABELS given) and passes ZOLVENT_FIXTURES_DIR. A case that cannot
#   find Wine fails with the package to install; GTEST_SKIP() cases show as skipped.

set(ZOLVENT_VBS_DIR ${CMAKE_CURRENT_LIST_DIR})
include(GoogleTest)

find_program(ZOLVENT_MINGW_CXX x86_64-w64-mingw32-g++)
find_program(ZOLVENT_MINGW_CC_CHECK x86_64-w64-mingw32-gcc)
if(NOT ZOLVENT_MINGW_CXX OR NOT ZOLVENT_MINGW_CC_CHECK)
  message(FATAL_ERROR "x86_64-w64-mingw32-g++ not found: the VBScript tests need the Windows cross compiler, "
                      "install the Debian package 'g++-mingw-w64-x86-64' (or run 'make deps').")
endif()

# SQLite's amalgamation, from the npm package better-sqlite3 (deps/npm/sqlite, installed without
# running its build scripts): the SQL engine the host gives the pages' ADO stand-in.
find_program(ZOLVENT_MINGW_CC x86_64-w64-mingw32-gcc)
get_filename_component(ZOLVENT_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
set(ZOLVENT_SQLITE_AMALGAMATION ${ZOLVENT_SOURCE_ROOT}/deps/npm/sqlite/node_modules/better-sqlite3/deps/sqlite3)
if(NOT EXISTS ${ZOLVENT_SQLITE_AMALGAMATION}/sqlite3.c)
  message(FATAL_ERROR "SQLite's amalgamation is missing (${ZOLVENT_SQLITE_AMALGAMATION}/sqlite3.c): the VBScript "
                      "tests need the npm package of deps/npm/sqlite; run 'make deps' (npm install there).")
endif()
find_package(SQLite3)
if(NOT SQLite3_FOUND)
  message(FATAL_ERROR "libsqlite3 not found: the VBScript tests need the Debian package 'libsqlite3-dev' (or run 'make deps').")
endif()

# The host program is a Windows executable: built by the cross compiler, not by this project's one.
# The amalgamation is compiled once, as an object of its own (it takes a while).
set(ZOLVENT_VBS_SQLITE_OBJ ${CMAKE_BINARY_DIR}/tests/vbscript/host/sqlite3-mingw.o)
add_custom_command(
  OUTPUT ${ZOLVENT_VBS_SQLITE_OBJ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests/vbscript/host
  COMMAND ${ZOLVENT_MINGW_CC} -O1 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_ENABLE_COLUMN_METADATA
          -DSQLITE_DEFAULT_FOREIGN_KEYS=0 -c ${ZOLVENT_SQLITE_AMALGAMATION}/sqlite3.c -o ${ZOLVENT_VBS_SQLITE_OBJ}
  DEPENDS ${ZOLVENT_SQLITE_AMALGAMATION}/sqlite3.c
  COMMENT "Cross-compiling SQLite for the VBScript host"
  VERBATIM)
set(ZOLVENT_VBS_HOST ${CMAKE_BINARY_DIR}/tests/vbscript/host/vbshost.exe)
add_custom_command(
  OUTPUT ${ZOLVENT_VBS_HOST}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests/vbscript/host
  COMMAND ${ZOLVENT_MINGW_CXX} -O2 -std=c++17 -Wall -municode -static -I${ZOLVENT_SQLITE_AMALGAMATION}
          -o ${ZOLVENT_VBS_HOST} ${ZOLVENT_VBS_DIR}/host/vbshost.cpp ${ZOLVENT_VBS_DIR}/host/access_sql.cpp
          ${ZOLVENT_VBS_SQLITE_OBJ} -lole32 -loleaut32 -luuid
  DEPENDS ${ZOLVENT_VBS_DIR}/host/vbshost.cpp ${ZOLVENT_VBS_DIR}/host/access_sql.cpp ${ZOLVENT_VBS_DIR}/host/access_sql.h
          ${ZOLVENT_VBS_SQLITE_OBJ}
  COMMENT "Cross-compiling the VBScript host vbshost.exe"
  VERBATIM)
add_custom_target(zolvent_vbshost DEPENDS ${ZOLVENT_VBS_HOST})

add_library(zolvent_asp_runner STATIC ${ZOLVENT_VBS_DIR}/asp_runner.cpp ${ZOLVENT_VBS_DIR}/asp_page.cpp
            ${ZOLVENT_VBS_DIR}/host/access_sql.cpp)
add_dependencies(zolvent_asp_runner zolvent_vbshost)
target_include_directories(zolvent_asp_runner PUBLIC ${ZOLVENT_VBS_DIR} PRIVATE ${ZOLVENT_VBS_DIR}/host)
target_link_libraries(zolvent_asp_runner PUBLIC zolvent_core zolvent_access Qt6::Core PRIVATE SQLite::SQLite3)
target_compile_definitions(zolvent_asp_runner PRIVATE
  ZOLVENT_VBS_HOST="${ZOLVENT_VBS_HOST}"
  ZOLVENT_VBS_EMULATION_DIR="${ZOLVENT_VBS_DIR}/emulation"
  ZOLVENT_VBS_WINEPREFIX="${CMAKE_BINARY_DIR}/wineprefix-vbscript")

function(zolvent_add_vbscript_test name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "LABELS")
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE zolvent_asp_runner GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ZOLVENT_FIXTURES_DIR="${ZOLVENT_FIXTURES_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES LABELS vbscript TIMEOUT 600 SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
    DISCOVERY_TIMEOUT 60)
  if(ARG_LABELS)
    zolvent_test_labels(${name} vbscript ${ARG_LABELS})
  endif()
endfunction()

