// The C interface through dlopen and the public header only.
#include <gtest/gtest.h>
