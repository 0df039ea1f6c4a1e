# The kernel: strings, code pages, the device file system, the handle
# table, modules and their exports, resources, events.
target_sources(selenodia-platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/strings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codepage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/handles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files.cpp)
target_link_libraries(selenodia-platform PRIVATE ICU::uc ICU::i18n ICU::data)

selenodia_add_test(kernel_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/kernel_strings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/kernel_codepage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/kernel_files_test.cpp
  LIBS selenodia-platform)
if(TARGET kernel_tests)
  # The tests also reach the kernel's internal interface, kernel/kernel.h.
  target_include_directories(kernel_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
endif()
