# Of a build tree's folder of archives, only those that the tree recorded as packed and that no unit of the build
# delivers now are removed, and their records forgotten: no other file, whatever its name, nothing in a folder below or
# outside, and nothing reached through a symbolic link. Each case removes as the configuration does, in a cmake of its
# own at the log level of scripts/build, so that what it says is what a user sees there.
cmake_minimum_required(VERSION 3.25)
set(source ${CMAKE_CURRENT_LIST_DIR}/../..)
file(STRINGS ${source}/scripts/build configure REGEX "^cmake --preset")
set(level "")
if(configure MATCHES "--log-level=([A-Z]+)")
  set(level --log-level=${CMAKE_MATCH_1})
endif()
file(REMOVE_RECURSE ${SCRATCH})

# stale(<case> [BUILD <path>] FILES <path>... [LINKS <link> <target>...] RECORDED <unit>... DELIVERED <unit>...
#       KEPT <path>... REMOVED <path>... SAYS <message>...)
# In a folder of its own, with the files and links given and a build tree, by default "build", that recorded the units
# given as packed, removes the stale archives of that tree from that folder. Paths are relative to the folder, and each
# message is its first words, as "Removing build/fmus/Stale.fmu": they are all that the removal says.
function(stale case)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "BUILD" "FILES;LINKS;RECORDED;DELIVERED;KEPT;REMOVED;SAYS")
  if(NOT arg_BUILD)
    set(arg_BUILD build)
  endif()
  set(folder "${SCRATCH}/${case}")
  set(tree "${folder}/${arg_BUILD}")
  list(TRANSFORM arg_RECORDED PREPEND "${arg_BUILD}/packed_units/")
  foreach(file IN LISTS arg_FILES arg_RECORDED)
    file(WRITE "${folder}/${file}" "")
  endforeach()
  while(arg_LINKS)
    list(POP_FRONT arg_LINKS link target)
    cmake_path(GET link PARENT_PATH parent)
    file(MAKE_DIRECTORY "${folder}/${parent}")
    file(CREATE_LINK "${target}" "${folder}/${link}" SYMBOLIC)
  endwhile()

  file(WRITE "${SCRATCH}/${case}.cmake" "cmake_minimum_required(VERSION 3.25)
include([==[${source}/cmake/Leftovers.cmake]==])
remove_stale_archives([==[${tree}/fmus]==] [==[${tree}/packed_units]==] ${arg_DELIVERED})
")
  execute_process(COMMAND ${CMAKE_COMMAND} ${level} -P "${SCRATCH}/${case}.cmake"
    WORKING_DIRECTORY "${folder}" RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE said)
  if(NOT result EQUAL 0)
    message(SEND_ERROR "${case}: the removal fails:\n${said}")
  endif()

  foreach(file IN LISTS arg_KEPT)
    if(NOT EXISTS "${folder}/${file}" AND NOT IS_SYMLINK "${folder}/${file}")
      message(SEND_ERROR "${case}: ${file} was removed")
    endif()
  endforeach()
  foreach(file IN LISTS arg_REMOVED)
    if(EXISTS "${folder}/${file}" OR IS_SYMLINK "${folder}/${file}")
      message(SEND_ERROR "${case}: ${file} is still there")
    endif()
  endforeach()
  string(REPLACE "${folder}/" "" said "${said}")
  string(REGEX REPLACE "[ \n]+" " " said "${said}")
  string(REGEX MATCHALL "(Removing|Leaving) [^ ,]+" saying "${said}")
  if(NOT saying STREQUAL arg_SAYS)
    message(SEND_ERROR "${case}: the removal says \"${saying}\", not \"${arg_SAYS}\":\n${said}")
  endif()
endfunction()

# What the tree packed and no longer delivers goes, with its record; what it still delivers stays, and so does every
# file that it did not pack, even one whose name would split into the names of files beside and outside the folder,
# and a folder that took the place of an archive.
set(split "${SCRATCH}/own/build/fmus/notes;README.md;Extra.fmu")
file(WRITE "${split}" "")
stale(own
  FILES README.md build/fmus/notes build/fmus/Kept.fmu build/fmus/Other.fmu
        build/fmus/Unrecorded.fmu build/fmus/Stale.fmu build/fmus/Withdrawn.fmu build/fmus/Stale.fmu.part
        build/fmus/notes.txt build/fmus/below/Stale.fmu build/fmus/Folder.fmu/inside
  RECORDED Kept Stale Withdrawn Gone Folder
  DELIVERED Kept Other
  KEPT README.md build/fmus/notes build/fmus/Kept.fmu build/fmus/Other.fmu build/fmus/Unrecorded.fmu
       build/fmus/Stale.fmu.part build/fmus/notes.txt build/fmus/below/Stale.fmu build/fmus/Folder.fmu/inside
       build/packed_units/Kept
  REMOVED build/fmus/Stale.fmu build/fmus/Withdrawn.fmu
          build/packed_units/Stale build/packed_units/Withdrawn build/packed_units/Gone build/packed_units/Folder
  SAYS "Removing build/fmus/Stale.fmu" "Removing build/fmus/Withdrawn.fmu")
if(NOT EXISTS "${split}")
  message(SEND_ERROR "own: notes;README.md;Extra.fmu was removed")
endif()

# A tree under a folder whose name is a pattern, beside another build that the pattern would match.
stale(patterns BUILD "w[12]/p/build"
  FILES "w[12]/p/build/fmus/Kept.fmu" "w[12]/p/build/fmus/Stale.fmu" w1/p/build/fmus/Other.fmu
        w1/p/build/packed_units/Other
  RECORDED Kept Stale
  DELIVERED Kept
  KEPT "w[12]/p/build/fmus/Kept.fmu" w1/p/build/fmus/Other.fmu w1/p/build/packed_units/Other
  REMOVED "w[12]/p/build/fmus/Stale.fmu"
  SAYS "Removing w[12]/p/build/fmus/Stale.fmu")

# A folder of archives that is a link to one that other builds share, and archives that are links, one dangling: the
# tree packed them, but through a link they may be another build's.
stale(shared_folder
  FILES shared/Pump.fmu shared/Gear.fmu
  LINKS build/fmus ../shared
  RECORDED Pump Gear Missing
  DELIVERED Gear
  KEPT shared/Pump.fmu shared/Gear.fmu
  REMOVED build/packed_units/Pump build/packed_units/Missing
  SAYS "Leaving build/fmus/Pump.fmu")
stale(linked_archives
  FILES elsewhere/Pump.fmu
  LINKS build/fmus/Pump.fmu ../../elsewhere/Pump.fmu build/fmus/Lost.fmu nowhere.fmu
  RECORDED Pump Lost
  KEPT elsewhere/Pump.fmu build/fmus/Pump.fmu build/fmus/Lost.fmu
  REMOVED build/packed_units/Pump build/packed_units/Lost
  SAYS "Leaving build/fmus/Lost.fmu" "Leaving build/fmus/Pump.fmu")
