# Finds the archives that a unit links statically, so that it needs nothing but libc and libm where it is loaded.
# The packages' own find modules prefer shared libraries, or bring in MPI and libgfortran.
#
#   Static::expat
#   Static::blas     the reference BLAS
#   Static::lapack   LAPACK's auxiliaries, such as DLAMCH
#   Static::cvode    with the serial vector and the dense linear solver

find_path(EXPAT_HEADERS expat.h)
find_library(EXPAT_ARCHIVE libexpat.a)
find_library(BLAS_ARCHIVE libblas.a PATH_SUFFIXES blas)
find_library(LAPACK_ARCHIVE liblapack_pic.a)
find_path(CVODE_HEADERS cvode/cvode.h)
find_library(CVODE_ARCHIVE libsundials_cvode.a)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(StaticLibraries
  REQUIRED_VARS EXPAT_ARCHIVE EXPAT_HEADERS BLAS_ARCHIVE LAPACK_ARCHIVE CVODE_ARCHIVE CVODE_HEADERS)

foreach(library IN ITEMS expat blas lapack cvode)
  string(TOUPPER ${library} prefix)
  add_library(Static::${library} STATIC IMPORTED)
  set_target_properties(Static::${library} PROPERTIES
    IMPORTED_LOCATION ${${prefix}_ARCHIVE}
    INTERFACE_INCLUDE_DIRECTORIES "${${prefix}_HEADERS}")
endforeach()
target_link_libraries(Static::lapack INTERFACE Static::blas)
