# The device's screen surface and screenshots.
target_sources(selenodia-platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/screen.cpp)
