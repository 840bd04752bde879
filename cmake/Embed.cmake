# embed_file(<target> <symbol> <file>)
# Adds the bytes of a file, followed by a zero byte, to the target as read-only data that is aligned for any type.
# The code declares it with whatever type the bytes have: extern "C" const char <symbol>[];
function(embed_file target symbol file)
  cmake_path(ABSOLUTE_PATH file)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  file(CONFIGURE OUTPUT ${source} @ONLY CONTENT [[
asm(".pushsection .rodata.@symbol@, \"a\"\n"
    ".balign 16\n"
    ".globl @symbol@\n"
    ".hidden @symbol@\n"
    "@symbol@:\n"
    ".incbin \"@file@\"\n"
    ".byte 0\n"
    ".popsection");
]])
  target_sources(${target} PRIVATE ${source})
  set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS ${file})
endfunction()
