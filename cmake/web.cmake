# The web build: the saver as a WebAssembly module in a static site. Only
# what the page uses is built (the desktop hosts need X11 and SDL2, which
# this toolchain has not). Included by the top-level CMakeLists when the
# compiler is emscripten's.

# Where the site goes: every file a web server needs, index.html first.
set(MAREVO_WEB_SITE_DIR ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the web page's files are written")

# emscripten's link runs tools of its own in node that need acorn from
# Debian's node module folder, which a node not from Debian does not search.
if(EXISTS /usr/share/nodejs/acorn)
  set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
endif()

# The row passes' WebAssembly SIMD versions are chosen at build time: every
# browser the page is for runs them.
add_compile_options(-msimd128)

add_subdirectory(platform EXCLUDE_FROM_ALL)
add_subdirectory(resources EXCLUDE_FROM_ALL)
add_subdirectory(effect EXCLUDE_FROM_ALL)
add_subdirectory(display EXCLUDE_FROM_ALL)
add_subdirectory(shell EXCLUDE_FROM_ALL)
add_subdirectory(platform/web EXCLUDE_FROM_ALL)

# marevo.js and marevo.wasm: one module instance per run of the saver, made
# by the page's createMarevo(); Asyncify lets the saver's blocking loop
# give the browser its turn at the vertical-blank and input waits.
add_executable(marevo_web platform/entry/web_main.cpp platform/entry/win_main_call.cpp)
target_link_libraries(marevo_web PRIVATE marevo_shell marevo_display marevo_effect marevo_platform
                      marevo_host_web marevo_image_data marevo_warnings)
set_target_properties(marevo_web PROPERTIES OUTPUT_NAME marevo RUNTIME_OUTPUT_DIRECTORY
                                                                ${MAREVO_WEB_SITE_DIR})
# Win32 tells names from atoms (MAKEINTATOM) by their address, below 64 KB
# for atoms, as Windows maps nothing there; memory starts at 0 here, so
# the module's data begins at 64 KB.
target_link_options(marevo_web PRIVATE -sGLOBAL_BASE=65536
  -sMODULARIZE -sEXPORT_NAME=createMarevo -sENVIRONMENT=web -sASYNCIFY
  -sINITIAL_MEMORY=16MB -sFILESYSTEM=0 -sEXIT_RUNTIME=0 -sINCOMING_MODULE_JS_API=[arguments,print,printErr])

# The page itself, copied beside the module.
set(web_page_files index.html marevo-page.js marevo.css)
foreach(file ${web_page_files})
  configure_file(${PROJECT_SOURCE_DIR}/web/${file} ${MAREVO_WEB_SITE_DIR}/${file} COPYONLY)
endforeach()

if(MAREVO_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests/web)
endif()
