# Automation: the API that tests and scripts drive the device with.
target_sources(selenodia-platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/automation.cpp)
