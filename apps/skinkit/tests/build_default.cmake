# selenodia-skinkit build-default: the skin it draws, read back with the
# item's own readers and checked by the check command.
if(SELENODIA_TESTS)
  selenodia_add_test(skinkit_build_default_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/build_default_test.cpp
                     LIBS selenodia-skin selenodia-graphics selenodia-platform)
  target_compile_definitions(skinkit_build_default_tests PRIVATE SKINKIT_PROGRAM="$<TARGET_FILE:selenodia-skinkit>"
                             SKIN_FONT="${SELENODIA_SKIN_FONT}")
  add_dependencies(skinkit_build_default_tests selenodia-skinkit)
endif()
