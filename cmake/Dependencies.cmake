# The libraries that the project calls; scripts/packages.txt names their Debian packages.

find_package(StaticLibraries REQUIRED)

# LAPACK's drivers need libgfortran, which no unit can link. Only programs that call one link LAPACK::LAPACK.
set(BLA_VENDOR Generic)
find_package(LAPACK REQUIRED)

find_package(LibArchive REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
include(GoogleTest)
