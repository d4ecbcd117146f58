include_guard(GLOBAL)
# Helper to declare tests that run generated ASP pages through the engine of src/aspengine
# (library zolvent_aspengine, header asp_runner.h). Any test folder may include this file:
#   include(${CMAKE_SOURCE_DIR}/tests/vbscript/zolvent_vbscript.cmake)
#
# zolvent_add_vbscript_test(<name> <sources>... [LABELS <label>...])
#   Builds a GoogleTest executable linked with zolvent_aspengine (asp_runner.h), registers its
#   cases with the ctest LABEL "vbscript" (and the LABELS given) and passes ZOLVENT_FIXTURES_DIR. A case that cannot
#   find Wine fails with the package to install; GTEST_SKIP() cases show as skipped.
include(GoogleTest)
if(NOT TARGET zolvent_aspengine)
  message(FATAL_ERROR "the ASP engine (src/aspengine) is not part of this build")
endif()

function(zolvent_add_vbscript_test name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "LABELS")
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE zolvent_aspengine GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ZOLVENT_FIXTURES_DIR="${ZOLVENT_FIXTURES_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES LABELS vbscript TIMEOUT 600 SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
    DISCOVERY_TIMEOUT 60)
  if(ARG_LABELS)
    zolvent_test_labels(${name} vbscript ${ARG_LABELS})
  endif()
endfunction()
