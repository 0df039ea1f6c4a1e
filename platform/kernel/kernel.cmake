# The kernel: strings, code pages, the device file system, the handle
# table, modules and their exports, resources, events.
target_sources(selenodia-platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/strings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codepage.cpp)
target_link_libraries(selenodia-platform PRIVATE ICU::uc ICU::i18n ICU::data)

selenodia_add_test(kernel_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/kernel_strings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/kernel_codepage_test.cpp
  LIBS selenodia-platform)
