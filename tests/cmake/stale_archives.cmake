# Of a folder of archives, only those of units that the build no longer delivers are removed: no other file, no folder,
# and nothing in a folder below.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Leftovers.cmake)

file(REMOVE_RECURSE ${SCRATCH})
set(kept Kept.fmu Other.fmu notes.txt Stale.fmu.part below/Stale.fmu)
foreach(file IN LISTS kept ITEMS Stale.fmu Withdrawn.fmu)
  file(WRITE ${SCRATCH}/${file} "")
endforeach()
file(MAKE_DIRECTORY ${SCRATCH}/Folder.fmu)
list(APPEND kept Folder.fmu)

remove_stale_archives(${SCRATCH} Kept Other)

foreach(file IN LISTS kept)
  if(NOT EXISTS ${SCRATCH}/${file})
    message(SEND_ERROR "${file} was removed")
  endif()
endforeach()
foreach(file IN ITEMS Stale.fmu Withdrawn.fmu)
  if(EXISTS ${SCRATCH}/${file})
    message(SEND_ERROR "${file} is still there")
  endif()
endforeach()
