# Building device libraries: the same function inside the project and for
# third parties using the installed SDK (find_package(SelenodiaDevice)).
#
# selenodia_add_device_library(NAME target DEF file.def [RC file.rc]
#                              SOURCES src... [LIBS lib...]
#                              [OUTPUT_NAME file] [RC_INCLUDES dir...])
#
# Makes a shared library named exactly OUTPUT_NAME (default NAME.dll), as
# the device loads it with LoadLibraryW. The .def file is the one source
# of its exports: selenodia-deftool turns it into the export table and a
# version script that hides every other symbol (the sources are also
# compiled with hidden visibility). The .rc file (UTF-8) is compiled by
# selenodia-rc into the library's resources; it may #include headers from
# its own folder or RC_INCLUDES, and the platform's (<windows.h>, whose
# constants it takes from them). The library links the platform.
#
# The library's DllMain, when it has one, is found without being listed in
# the .def file. It must be in SOURCES or in a static library given in
# LIBS: static libraries in LIBS are linked whole, so that an entry point
# in an archive member that nothing else references is not left out.

set_property(GLOBAL PROPERTY SELENODIA_DEVICE_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(selenodia_add_device_library)
  cmake_parse_arguments(D "" "NAME;DEF;RC;OUTPUT_NAME" "SOURCES;LIBS;RC_INCLUDES" ${ARGN})
  if(NOT D_NAME OR NOT D_DEF)
    message(FATAL_ERROR "selenodia_add_device_library needs NAME and DEF")
  endif()
  if(NOT D_OUTPUT_NAME)
    set(D_OUTPUT_NAME "${D_NAME}.dll")
  endif()

  # Inside the project the tools and the platform are targets; with the
  # installed SDK they are found beside this file.
  if(TARGET selenodia-deftool)
    set(deftool $<TARGET_FILE:selenodia-deftool>)
    set(rc $<TARGET_FILE:selenodia-rc>)
    set(deftool_dep selenodia-deftool)
    set(rc_dep selenodia-rc)
    set(platform selenodia-platform)
    get_property(dir GLOBAL PROPERTY SELENODIA_DEVICE_CMAKE_DIR)
    set(platform_headers "${dir}/../platform/include")
  else()
    get_property(dir GLOBAL PROPERTY SELENODIA_DEVICE_CMAKE_DIR)
    if(NOT SELENODIA_SDK_PREFIX)
      get_filename_component(SELENODIA_SDK_PREFIX "${dir}/../../.." ABSOLUTE)
    endif()
    if(NOT SELENODIA_SDK_LIBDIR)
      set(SELENODIA_SDK_LIBDIR "${SELENODIA_SDK_PREFIX}/lib")
    endif()
    set(deftool "${SELENODIA_SDK_PREFIX}/bin/selenodia-deftool")
    set(rc "${SELENODIA_SDK_PREFIX}/bin/selenodia-rc")
    set(deftool_dep "${deftool}")
    set(rc_dep "${rc}")
    if(NOT TARGET Selenodia::platform)
      add_library(Selenodia::platform SHARED IMPORTED GLOBAL)
      set_target_properties(Selenodia::platform PROPERTIES
        IMPORTED_LOCATION "${SELENODIA_SDK_LIBDIR}/libselenodia-platform.so"
        INTERFACE_INCLUDE_DIRECTORIES "${SELENODIA_SDK_PREFIX}/include/selenodia-platform")
    endif()
    set(platform Selenodia::platform)
    set(platform_headers "${SELENODIA_SDK_PREFIX}/include/selenodia-platform")
  endif()

  get_filename_component(def "${D_DEF}" ABSOLUTE)
  set(gen "${CMAKE_CURRENT_BINARY_DIR}/${D_NAME}.device")
  add_custom_command(
    OUTPUT "${gen}/exports.cpp" "${gen}/exports.map"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${gen}"
    COMMAND ${deftool} "${def}" "${gen}/exports.cpp" "${gen}/exports.map"
    DEPENDS "${def}" ${deftool_dep}
    COMMENT "Export table of ${D_OUTPUT_NAME}"
    VERBATIM)
  set(generated "${gen}/exports.cpp")

  if(D_RC)
    get_filename_component(rcfile "${D_RC}" ABSOLUTE)
    set(includes)
    foreach(inc ${D_RC_INCLUDES})
      get_filename_component(inc "${inc}" ABSOLUTE)
      list(APPEND includes -I "${inc}")
    endforeach()
    # <windows.h> and the platform's other headers, as the script includes them.
    get_filename_component(platform_headers "${platform_headers}" ABSOLUTE)
    list(APPEND includes -I "${platform_headers}")
    add_custom_command(
      OUTPUT "${gen}/resources.cpp"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${gen}"
      COMMAND ${rc} ${includes} --depfile "${gen}/resources.d" -o "${gen}/resources.cpp" "${rcfile}"
      DEPENDS "${rcfile}" ${rc_dep}
      DEPFILE "${gen}/resources.d"
      COMMENT "Resources of ${D_OUTPUT_NAME}"
      VERBATIM)
    list(APPEND generated "${gen}/resources.cpp")
  endif()

  add_library(${D_NAME} SHARED ${D_SOURCES} ${generated})
  set_target_properties(${D_NAME} PROPERTIES
    PREFIX ""
    SUFFIX ""
    OUTPUT_NAME "${D_OUTPUT_NAME}"
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON
    LINK_DEPENDS "${gen}/exports.map")
  target_link_options(${D_NAME} PRIVATE "-Wl,--version-script=${gen}/exports.map")
  # Every symbol must be defined, except in a clang sanitizer build, whose
  # runtime only the program links.
  if(NOT (SELENODIA_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    target_link_options(${D_NAME} PRIVATE "-Wl,--no-undefined")
  endif()
  set(libs)
  foreach(lib ${D_LIBS})
    set(whole OFF)
    if(TARGET ${lib})
      get_target_property(type ${lib} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        set(whole ON)
      endif()
    elseif(lib MATCHES "\\.a$")
      set(whole ON)
    endif()
    if(whole)
      list(APPEND libs "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    else()
      list(APPEND libs ${lib})
    endif()
  endforeach()
  target_link_libraries(${D_NAME} PRIVATE ${platform} ${libs})
endfunction()
