# A library that the program opens at run time by its absolute path, never
# by name: its runtime file `soname` beside `found` (a library found at build
# time), or as -D<var>= gives it; the path is compiled into `target` as <var>.
function(calloscn_opened_library target var found soname what package use)
  get_filename_component(dir "${found}" DIRECTORY)
  set(${var} "${dir}/${soname}" CACHE FILEPATH "The ${what} that calloscn opens for ${use}, by this absolute path")
  if(NOT IS_ABSOLUTE "${${var}}" OR NOT EXISTS "${${var}}")
    message(FATAL_ERROR "${what} ${${var}} does not exist: install ${package}, "
      "or give its absolute path with -D${var}=")
  endif()
  target_compile_definitions(${target} PRIVATE ${var}="${${var}}")
endfunction()
