# The two kinds of target that most folders declare.

# add_module(<name> SOURCES <file>... [LINKS <target>...])
# A static library whose headers are included by their path from src/.
function(add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS")
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${arg_LINKS})
endfunction()

# add_test_program(<name> SOURCES <file>... [LINKS <target>...])
# A GoogleTest program, each of whose tests ctest runs on its own. Shared fixtures are included from "tests/".
function(add_test_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LINKS} test_support GTest::gmock_main)
  # The code under test keeps its optimisation; the assertions around it only cost compile time.
  target_compile_options(${name} PRIVATE -O0)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
endfunction()
