# The kernel: strings, code pages, the device file system, the handle
# table, modules and their exports, resources, events.
target_sources(selenodia-platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/strings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codepage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/handles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/elf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/version.cpp
  ${CMAKE_CURRENT_LIST_DIR}/debug.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory.cpp)
target_link_libraries(selenodia-platform PRIVATE ICU::uc ICU::i18n ICU::data)

selenodia_add_test(kernel_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/kernel_strings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/kernel_codepage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/kernel_files_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/kernel_modules_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/kernel_resources_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/kernel_events_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/kernel_version_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/kernel_headers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/kernel_debug_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/kernel_memory_test.cpp
  LIBS selenodia-platform
  LABELS threads)
if(TARGET kernel_tests)
  # The tests also reach the kernel's internal interface, kernel/kernel.h.
  target_include_directories(kernel_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  # Device libraries that the loader tests copy into their devices.
  add_library(kernel-test-archived-entry STATIC ${CMAKE_CURRENT_LIST_DIR}/tests/modules/archived_entry.cpp)
  target_link_libraries(kernel-test-archived-entry PUBLIC selenodia-platform)
  set_target_properties(kernel-test-archived-entry PROPERTIES CXX_VISIBILITY_PRESET hidden)
  set(kernel-test-archived-libs kernel-test-archived-entry)
  foreach(lib attach refuse plain archived languages)
    set(rc)
    if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tests/modules/${lib}.rc)
      set(rc RC ${CMAKE_CURRENT_LIST_DIR}/tests/modules/${lib}.rc)
    endif()
    selenodia_add_device_library(NAME kernel-test-${lib}
      OUTPUT_NAME ${lib}.dll
      DEF ${CMAKE_CURRENT_LIST_DIR}/tests/modules/${lib}.def
      ${rc}
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/modules/${lib}.cpp
      LIBS ${kernel-test-${lib}-libs})
    add_dependencies(kernel_tests kernel-test-${lib})
    string(TOUPPER ${lib} upper)
    target_compile_definitions(kernel_tests PRIVATE "KERNEL_TEST_${upper}=\"$<TARGET_FILE:kernel-test-${lib}>\"")
  endforeach()
  # The same library with only a System V hash table for its symbols.
  selenodia_add_device_library(NAME kernel-test-plain-sysv
    OUTPUT_NAME plain-sysv.dll
    DEF ${CMAKE_CURRENT_LIST_DIR}/tests/modules/plain.def
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/modules/plain.cpp)
  target_link_options(kernel-test-plain-sysv PRIVATE "-Wl,--hash-style=sysv")
  # A host shared object with a constructor, which the loader never runs.
  add_library(kernel-test-host SHARED ${CMAKE_CURRENT_LIST_DIR}/tests/modules/host.cpp)
  add_dependencies(kernel_tests kernel-test-plain-sysv kernel-test-host)
  target_compile_definitions(kernel_tests PRIVATE
    "KERNEL_TEST_PLAIN_SYSV=\"$<TARGET_FILE:kernel-test-plain-sysv>\""
    "KERNEL_TEST_HOST=\"$<TARGET_FILE:kernel-test-host>\""
    "KERNEL_TEST_DEFTOOL=\"$<TARGET_FILE:selenodia-deftool>\""
    "KERNEL_TEST_RC=\"$<TARGET_FILE:selenodia-rc>\"")
  target_link_libraries(kernel_tests PRIVATE ${CMAKE_DL_LIBS})
endif()

# The installed SDK, used as a third party uses it.
if(SELENODIA_TESTS)
  add_test(NAME kernel_sdk_install
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tests/sdk/sdk_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_LIST_DIR}/tests/sdk
            "${CMAKE_GENERATOR}" "${SELENODIA_SANITIZE_FLAGS}")
endif()
