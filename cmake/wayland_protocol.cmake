# marevo_add_wayland_protocol(<target> <xml-file>)
#
# Generates a Wayland protocol's client header and glue code from its XML at
# build time, with wayland-scanner, into the build tree, and adds them to
# <target>. A relative <xml-file> is looked up in Debian's wayland-protocols
# (e.g. "stable/xdg-shell/xdg-shell.xml"), then in the calling folder.
# The header is included by the protocol's file name: "xdg-shell-client-protocol.h".

find_package(PkgConfig REQUIRED)
find_program(MAREVO_WAYLAND_SCANNER wayland-scanner REQUIRED)
pkg_get_variable(MAREVO_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)

function(marevo_add_wayland_protocol target xml)
  if(IS_ABSOLUTE "${xml}")
    set(xml_path "${xml}")
  elseif(MAREVO_WAYLAND_PROTOCOLS_DIR AND EXISTS "${MAREVO_WAYLAND_PROTOCOLS_DIR}/${xml}")
    set(xml_path "${MAREVO_WAYLAND_PROTOCOLS_DIR}/${xml}")
  elseif(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${xml}")
    set(xml_path "${CMAKE_CURRENT_SOURCE_DIR}/${xml}")
  else()
    message(FATAL_ERROR "Wayland protocol ${xml}: not found in wayland-protocols "
                        "(${MAREVO_WAYLAND_PROTOCOLS_DIR}) nor in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()

  get_filename_component(name "${xml_path}" NAME_WE)
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/wayland_protocols")
  set(header "${out_dir}/${name}-client-protocol.h")
  set(code "${out_dir}/${name}-protocol.c")

  add_custom_command(
    OUTPUT "${header}" "${code}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}"
    COMMAND ${MAREVO_WAYLAND_SCANNER} client-header "${xml_path}" "${header}"
    COMMAND ${MAREVO_WAYLAND_SCANNER} private-code "${xml_path}" "${code}"
    DEPENDS "${xml_path}"
    COMMENT "wayland-scanner: ${name}"
    VERBATIM)

  # The header is a source too, so it is generated before anything includes it.
  target_sources(${target} PRIVATE "${header}" "${code}")
  target_include_directories(${target} PUBLIC "${out_dir}")
endfunction()
