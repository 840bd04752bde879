# Linking a unit and packing it as an FMU archive.

set(UNITS_DIRECTORY ${PROJECT_BINARY_DIR}/fmus)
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

# add_fmu(<Name> EXPORTS <symbol>... SOURCES <file>... DESCRIPTION <file>... LINKS <target>... [DIRECTORY <path>])
# The target <Name>, which makes <Name>.fmu in build/fmus/ or in the given directory.
#   SOURCES      define the exports, which a static library cannot do; $<TARGET_OBJECTS:...> may stand among them
#   DESCRIPTION  defines fmi::DescribeUnit for the program that writes modelDescription.xml
#   LINKS        serve both the library and that program
function(add_fmu name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIRECTORY" "EXPORTS;SOURCES;DESCRIPTION;LINKS")
  if(NOT arg_DIRECTORY)
    set(arg_DIRECTORY ${UNITS_DIRECTORY})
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

  add_custom_command(
    OUTPUT ${archive}
    COMMAND ${name}_describe modelDescription.xml
    COMMAND ${CMAKE_COMMAND} -E make_directory resources ${arg_DIRECTORY}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${archive} --format=zip modelDescription.xml binaries resources
    WORKING_DIRECTORY ${contents}
    DEPENDS ${name}_library ${name}_describe
    COMMENT "Packing ${name}.fmu")
  add_custom_target(${name} ALL DEPENDS ${archive})
  add_dependencies(units ${name})
endfunction()
