# What the folders of a build can leave behind unseen: a test source that no target compiles, so that its tests never
# run, and the archive of a unit that is no longer built, which a master would still load. Both functions belong at the
# end of the top-level CMakeLists.txt, once every folder has been read.

# glob_literally(<variable> <path>)
# The path as the start of a file(GLOB) pattern that stands for that path alone: the glob reads brackets, * and ? in
# every part of a path as a pattern, so that a tree under a folder "w[12]" would be sought under "w1" and "w2".
function(glob_literally variable path)
  string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${path}")
  set(${variable} "${pattern}" PARENT_SCOPE)
endfunction()

# check_test_sources(<directory>)
# Fails the configuration, naming each, if a *_test.cpp under the directory is a source of no target of the build. A
# source is taken as CMake takes it: relative to the folder of the target that names it. Only a regular file whose name
# does not begin with a dot is taken for a test: not the lock link ".#<name>" that an editor keeps beside a file that it
# has changed, nor a FIFO or a socket.
function(check_test_sources directory)
  glob_literally(pattern "${directory}")
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS "${pattern}/*_test.cpp")
  set(compiled "")
  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${below})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(sources ${target} SOURCES)
      if(NOT sources)
        continue()
      endif()
      get_target_property(base ${target} SOURCE_DIR)
      foreach(source IN LISTS sources)
        # Objects of another target, as $<TARGET_OBJECTS:...>, are counted with that target.
        if(NOT source MATCHES "^\\$<")
          cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${base} NORMALIZE)
          list(APPEND compiled ${source})
        endif()
      endforeach()
    endforeach()
  endwhile()
  foreach(test IN LISTS tests)
    cmake_path(GET test FILENAME name)
    if(test IN_LIST compiled OR IS_SYMLINK "${test}" OR name MATCHES "^\\.")
      continue()
    endif()
    # CMake cannot tell a regular file from a FIFO or a socket; only a stray is asked, so this is seldom run.
    execute_process(COMMAND test -f "${test}" RESULT_VARIABLE status)
    if(status EQUAL 0)
      cmake_path(RELATIVE_PATH test BASE_DIRECTORY ${CMAKE_SOURCE_DIR})
      message(SEND_ERROR "${test} belongs to no target, so its tests never run: name it among the SOURCES of one")
    endif()
  endforeach()
endfunction()

# remove_stale_archives(<directory> <record> <unit>...)
# Removes the archive <name>.fmu in the directory of each unit that the record names and that is not among the units
# given, and forgets that unit. The record is a folder of the build tree that holds, for each unit that this tree packed
# into the directory, a file named after it (add_fmu writes it), so no archive of another build or file of a user is
# ever removed. Nor is one reached through a symbolic link, the directory's or its own, as it may be another build's,
# nor a folder that has taken an archive's name.
function(remove_stale_archives directory record)
  set(delivered ${ARGN})
  glob_literally(pattern "${record}")
  file(GLOB recorded LIST_DIRECTORIES false RELATIVE "${record}" "${pattern}/*")
  foreach(name IN LISTS recorded)
    set(entry "${record}/${name}")
    set(archive "${directory}/${name}.fmu")
    # A name with a ';' comes in pieces, each of which counts only if it is an entry itself.
    if(name IN_LIST delivered OR NOT EXISTS "${entry}")
      continue()
    elseif(IS_SYMLINK "${archive}" OR (EXISTS "${archive}" AND IS_SYMLINK "${directory}"))
      message(WARNING "Leaving ${archive}, which no unit of the build delivers: it is reached through a symbolic link, "
                      "so it may be another build's")
    elseif(EXISTS "${archive}" AND NOT IS_DIRECTORY "${archive}")
      message(NOTICE "Removing ${archive}, which no unit of the build delivers")
      file(REMOVE "${archive}")
    endif()
    file(REMOVE "${entry}")
  endforeach()
endfunction()
