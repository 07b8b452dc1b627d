# Writes the dynamic list (ld's --dynamic-list) of every symbol that the tool's modules import or
# define themselves, so that the program exports only those of its own: the modules bind to the
# program's platform, and share its one copy of whatever both define (class information, the
# static data of templates), while the rest of the program's symbols stay out of its dynamic symbol
# table, which the loader searches at every start.
# With EXTERNS, also writes a linker script that names each of those symbols as undefined
# (EXTERN), so that the program links in the parts of a static library that only the modules use
# (its C++ runtime); a name that nothing in the program defines stays out of it.
# usage: cmake -DNM=nm -DOUTPUT=file [-DEXTERNS=file] "-DMODULES=a.so;b.so" -P module_imports.cmake
set(_names "")
foreach(_module IN LISTS MODULES)
  execute_process(COMMAND ${NM} -D --format=posix ${_module}
    OUTPUT_VARIABLE _symbols RESULT_VARIABLE _result ERROR_VARIABLE _error)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "cannot read the symbols of ${_module}: ${_error}")
  endif()
  string(REGEX MATCHALL "[^\n]+" _lines "${_symbols}")
  foreach(_line IN LISTS _lines)
    # "name type [value size]"; an imported name may carry its version ("name@VERSION").
    string(REGEX REPLACE "^([^ @]+).*$" "\\1" _name "${_line}")
    list(APPEND _names "${_name}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES _names)
list(SORT _names)
set(_text "{\n")
foreach(_name IN LISTS _names)
  string(APPEND _text "  \"${_name}\";\n")
endforeach()
string(APPEND _text "};\n")
file(WRITE ${OUTPUT} "${_text}")
if(EXTERNS)
  list(JOIN _names "\n  " _externs)
  file(WRITE ${EXTERNS} "EXTERN(\n  ${_externs}\n)\n")
endif()
