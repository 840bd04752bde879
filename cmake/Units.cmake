# Linking a unit and packing it as an FMU archive.

set(UNITS_DIRECTORY ${PROJECT_BINARY_DIR}/fmus)
# A file for each unit that the build tree packed into build/fmus/, named after it, for remove_stale_archives.
set(PACKED_UNITS_RECORD ${PROJECT_BINARY_DIR}/packed_units)
add_custom_target(units)

set(FMI2_COMMON_EXPORTS
  fmi2GetTypesPlatform fmi2GetVersion fmi2SetDebugLogging fmi2Instantiate fmi2FreeInstance fmi2SetupExperiment
  fmi2EnterInitializationMode fmi2ExitInitializationMode fmi2Terminate fmi2Reset
  fmi2GetReal fmi2GetInteger fmi2GetBoolean fmi2GetString fmi2SetReal fmi2SetInteger fmi2SetBoolean fmi2SetString
  fmi2GetFMUstate fmi2SetFMUstate fmi2FreeFMUstate fmi2SerializedFMUstateSize fmi2SerializeFMUstate
  fmi2DeSerializeFMUstate fmi2GetDirectionalDerivative)
set(FMI2_CO_SIMULATION_EXPORTS
  fmi2SetRealInputDerivatives fmi2GetRealOutputDerivatives fmi2DoStep fmi2CancelStep
  fmi2GetStatus fmi2GetRealStatus fmi2GetIntegerStatus fmi2GetBooleanStatus fmi2GetStringStatus)
set(FMI2_MODEL_EXCHANGE_EXPORTS
  fmi2EnterEventMode fmi2NewDiscreteStates fmi2EnterContinuousTimeMode fmi2CompletedIntegratorStep fmi2SetTime
  fmi2SetContinuousStates fmi2GetDerivatives fmi2GetEventIndicators fmi2GetContinuousStates
  fmi2GetNominalsOfContinuousStates)

# The QEL interface is what its header declares.
set(QEL_HEADER ${PROJECT_SOURCE_DIR}/src/fmu/older/qel.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QEL_HEADER})
file(READ ${QEL_HEADER} qel_declarations)
string(REGEX MATCHALL "\n(int|void) QEL[A-Za-z0-9_]+" QEL_EXPORTS "${qel_declarations}")
list(TRANSFORM QEL_EXPORTS REPLACE "^.* " "")

# Makes a library export the given symbols and no others, need nothing but libc and libm, and unload when closed.
function(seal_library target)
  set(version_script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  file(CONFIGURE OUTPUT ${version_script} CONTENT "{ global: ${ARGN}; local: *; };\n")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${version_script})
  target_link_options(${target} PRIVATE
    LINKER:--version-script=${version_script},--no-undefined-version,--exclude-libs,ALL,--gc-sections,-z,defs)
  # The sanitizers' runtimes stand on the shared libstdc++, and a second copy would escape their checks.
  if(NOT SANITIZED)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/static_runtime.cpp)
  endif()
endfunction()

# add_fmu(<Name> EXPORTS <symbol>... SOURCES <file>... DESCRIPTION <file>... LINKS <target>...
#         [RESOURCES <file>...] [DIRECTORY <path>])
# The target <Name>, which makes <Name>.fmu in build/fmus/ or in the given directory.
#   SOURCES      define the exports, which a static library cannot do; $<TARGET_OBJECTS:...> may stand among them
#   DESCRIPTION  defines fmi::DescribeUnit for the program that writes modelDescription.xml
#   LINKS        serve both the library and that program
# An archive in build/fmus/ is delivered, and is named in the property DELIVERED_UNITS of the target units, from which
# tests/units/packaging_test.cpp takes the archives that it tests; host::BuiltUnit opens no other. Packing one also
# records it, so that the configuration removes it once no unit delivers it (remove_stale_archives).
function(add_fmu name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIRECTORY" "EXPORTS;SOURCES;DESCRIPTION;LINKS;RESOURCES")
  set(recorded "")
  set(record "")
  if(NOT arg_DIRECTORY)
    set(arg_DIRECTORY ${UNITS_DIRECTORY})
    set_property(TARGET units APPEND PROPERTY DELIVERED_UNITS ${name})
    set(recorded ${PACKED_UNITS_RECORD}/${name})
    set(record COMMAND ${CMAKE_COMMAND} -E touch ${recorded})
  endif()
  set(contents ${CMAKE_CURRENT_BINARY_DIR}/${name}.contents)
  set(archive ${arg_DIRECTORY}/${name}.fmu)

  add_library(${name}_library MODULE ${arg_SOURCES})
  target_link_libraries(${name}_library PRIVATE ${arg_LINKS} fmi)
  set_target_properties(${name}_library PROPERTIES
    PREFIX "" OUTPUT_NAME ${name} LIBRARY_OUTPUT_DIRECTORY ${contents}/binaries/linux64)
  seal_library(${name}_library ${arg_EXPORTS})

  add_executable(${name}_describe ${arg_DESCRIPTION})
  target_link_libraries(${name}_describe PRIVATE ${arg_LINKS} fmi_describe)
  target_link_options(${name}_describe PRIVATE LINKER:--gc-sections)

  foreach(resource IN LISTS arg_RESOURCES)
    cmake_path(GET resource FILENAME file)
    configure_file(${resource} ${contents}/resources/${file} COPYONLY)
  endforeach()

  add_custom_command(
    OUTPUT ${archive} ${recorded}
    COMMAND ${name}_describe modelDescription.xml
    COMMAND ${CMAKE_COMMAND} -E make_directory resources ${arg_DIRECTORY} ${PACKED_UNITS_RECORD}
    ${record}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${archive} --format=zip modelDescription.xml binaries resources
    WORKING_DIRECTORY ${contents}
    DEPENDS ${name}_library ${name}_describe ${arg_RESOURCES}
    COMMENT "Packing ${name}.fmu")
  add_custom_target(${name} ALL DEPENDS ${archive})
  add_dependencies(units ${name})
endfunction()

# add_unit_objects(<name> SOURCES <file>... LINKS <target>...)
# Objects that are compiled once and put whole into every unit of a template.
function(add_unit_objects name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS")
  add_library(${name} OBJECT ${arg_SOURCES})
  target_link_libraries(${name} PUBLIC ${arg_LINKS})
endfunction()

# add_unit(<Name> TEMPLATE newer|older [MODEL <target>] [DIRECTORY <path>])
# Joins a model, by default the library <name>_model in lower case, to one of the two templates. The model of a
# delivered unit is named in the global property DELIVERED_MODELS, from which tests/models makes <model>_test, with the
# tests that every model must pass; an older one is also named in DELIVERED_OLDER_UNITS of the target units.
function(add_unit name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEMPLATE;MODEL;DIRECTORY" "")
  if(NOT arg_MODEL)
    string(TOLOWER ${name}_model arg_MODEL)
  endif()
  if(NOT arg_DIRECTORY)
    set_property(GLOBAL APPEND PROPERTY DELIVERED_MODELS ${arg_MODEL})
    if(arg_TEMPLATE STREQUAL "older")
      set_property(TARGET units APPEND PROPERTY DELIVERED_OLDER_UNITS ${name})
    endif()
  endif()
  if(arg_TEMPLATE STREQUAL "older")
    set(exports ${QEL_EXPORTS})
    set(resources ${QEL_HEADER})
  elseif(NOT arg_TEMPLATE STREQUAL "newer")
    message(FATAL_ERROR "add_unit(${name}): TEMPLATE must be newer or older")
  endif()

  # A table that the model's file defines and its definition leaves out stops the build, naming the table, as in
  # "'qel::pump::{anonymous}::states' defined but not used". GCC looks only at the file itself, not at its headers;
  # Clang's -Wall does the same already. GCC does not see a table of a class type that is copied from a call or another
  # constant, as a std::array that a function makes.
  target_compile_options(${arg_MODEL} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wunused-const-variable=1>)

  add_fmu(${name}
    EXPORTS ${FMI2_COMMON_EXPORTS} ${FMI2_CO_SIMULATION_EXPORTS} ${exports}
    SOURCES $<TARGET_OBJECTS:fmu_exports>
    DESCRIPTION $<TARGET_OBJECTS:fmu_description>
    LINKS fmu_${arg_TEMPLATE}_template ${arg_MODEL}
    RESOURCES ${resources}
    DIRECTORY ${arg_DIRECTORY})
endfunction()
