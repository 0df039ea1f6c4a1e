# Time, time zones and locale: the calendar arithmetic, the system time over
# the device clock, the device time zone, and locale data and date formats
# from ICU.
target_sources(selenodia-platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/calendar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timezone.cpp
  ${CMAKE_CURRENT_LIST_DIR}/locale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dateformat.cpp)
target_link_libraries(selenodia-platform PRIVATE ICU::uc ICU::i18n ICU::data)

selenodia_add_test(nls_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/nls_time_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/nls_locale_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/nls_dateformat_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/nls_clock_test.cpp
  LIBS selenodia-platform)
if(TARGET nls_tests)
  # The clock test installs its own notification poster.
  target_include_directories(nls_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
endif()
