# The DLLs the binding tests drop beside Marevo.scr: planted_dll.c built with
# the mingw-w64 C compiler as ddraw.dll and as winmm.dll. Without that
# compiler the path stays empty and those tests skip.
find_program(MAREVO_MINGW_CC NAMES x86_64-w64-mingw32-gcc)
set(planted_dir "")
if(MAREVO_MINGW_CC)
  set(planted_dir ${CMAKE_CURRENT_BINARY_DIR}/planted)
  set(planted_source ${CMAKE_CURRENT_SOURCE_DIR}/planted/planted_dll.c)
  set(planted_dlls "")
  set(planted_warnings -Wall -Wextra $<$<BOOL:${MAREVO_WARNINGS_AS_ERRORS}>:-Werror>)
  foreach(dll ddraw winmm)
    add_custom_command(
      OUTPUT ${planted_dir}/${dll}.dll
      COMMAND ${CMAKE_COMMAND} -E make_directory ${planted_dir}
      COMMAND ${MAREVO_MINGW_CC} ${planted_warnings} -O2 -shared -s -o ${planted_dir}/${dll}.dll ${planted_source}
      DEPENDS ${planted_source}
      COMMENT "Building the planted ${dll}.dll"
      COMMAND_EXPAND_LISTS)
    list(APPEND planted_dlls ${planted_dir}/${dll}.dll)
  endforeach()
  add_custom_target(planted_dlls DEPENDS ${planted_dlls})
  add_dependencies(wine_tests planted_dlls)
endif()
target_compile_definitions(wine_tests PRIVATE MAREVO_PLANTED_DLLS="${planted_dir}")
