# The fuzz build's compiler: the Clang whose sanitizer runtime scripts/setup installs, which is Clang 16 on Debian 12
# and Clang 19 on Debian 13.
find_program(CMAKE_CXX_COMPILER NAMES clang++-19 clang++-16 REQUIRED)
