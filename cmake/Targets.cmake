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
  # The leak checker can fault while it reads the thread-local storage that an unloaded unit leaves in the thread's
  # table, depending on where the loader put it. Without those roots it can only report more, never less.
  set(environment "")
  if(SANITIZED)
    set(environment PROPERTIES ENVIRONMENT LSAN_OPTIONS=use_tls=0)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES ${environment})
endfunction()
