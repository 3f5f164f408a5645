# The web build: the saver as a WebAssembly module in a static site. Only
# what the page uses is added (the desktop hosts need X11 and SDL2, which
# this toolchain has not); each folder builds its own part. Included by the
# top-level CMakeLists when the compiler is emscripten's.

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
# The site: the module and the page.
add_subdirectory(web)

if(MAREVO_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests/web)
endif()
