# The device clock (selenodia/clock.h).
target_sources(selenodia-platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/clock.cpp)
