# selenodia-skinkit check, run as a program against throw-away devices.
if(SELENODIA_TESTS)
  selenodia_add_test(skinkit_check_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/check_test.cpp LIBS selenodia-platform)
  target_compile_definitions(skinkit_check_tests PRIVATE SKINKIT_PROGRAM="$<TARGET_FILE:selenodia-skinkit>")
  add_dependencies(skinkit_check_tests selenodia-skinkit)
endif()
