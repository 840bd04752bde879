/* Compiles only while a host written in C can use the header. */
#include "fmu/older/qel.h"
