# selenodia-skinkit image, mask and make-mask, run as the program; the
# results are read back with the item's own readers.
if(SELENODIA_TESTS)
  selenodia_add_test(skinkit_image_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_test.cpp
                     LIBS selenodia-graphics selenodia-platform)
  target_compile_definitions(skinkit_image_tests PRIVATE SKINKIT_PROGRAM="$<TARGET_FILE:selenodia-skinkit>")
  add_dependencies(skinkit_image_tests selenodia-skinkit)
endif()
