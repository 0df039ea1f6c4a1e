# Sanitizer and fuzzer builds.
#
# SELENODIA_SANITIZE lists the sanitizers every target of the tree is
# built with ("address,undefined" or "thread"); a finding stops the
# program (-fno-sanitize-recover=all), so a test that meets one fails.
# SELENODIA_FUZZ builds the libFuzzer targets of fuzz/ with clang, every
# library instrumented for coverage, under AddressSanitizer and UBSan.

set(SELENODIA_SANITIZE "" CACHE STRING "Sanitizers for every target: address,undefined or thread (empty: none)")
option(SELENODIA_FUZZ "Build the libFuzzer targets in fuzz/ (clang, with AddressSanitizer and UBSan)" OFF)

if(SELENODIA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SELENODIA_FUZZ needs clang (configure with CC=clang-14 CXX=clang++-14)")
  endif()
  if(NOT SELENODIA_SANITIZE)
    set(SELENODIA_SANITIZE address,undefined)
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# SELENODIA_SANITIZE_FLAGS: the same flags as one string, for builds that
# a test makes outside this tree.
set(SELENODIA_SANITIZE_FLAGS "")
if(SELENODIA_SANITIZE)
  set(flags -fsanitize=${SELENODIA_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${flags})
  add_link_options(-fsanitize=${SELENODIA_SANITIZE})
  string(JOIN " " SELENODIA_SANITIZE_FLAGS ${flags})
endif()
