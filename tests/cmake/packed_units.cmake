# The build tree records each unit that it delivers as packed, so that the configuration removes the unit's archive once
# no unit of the build delivers it.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" units "${UNITS}")
if(NOT units)
  message(FATAL_ERROR "the build delivers no unit")
endif()
foreach(unit IN LISTS units)
  if(NOT EXISTS "${RECORD}/${unit}")
    message(SEND_ERROR "${unit}.fmu is packed but not recorded, so its archive would stay when the unit is withdrawn")
  endif()
endforeach()
