# Man pages and the changelog are installed gzip-compressed, as Debian wants them.
find_program(GZIP_EXECUTABLE gzip REQUIRED)

# Makes FILE.gz beside FILE (a file in the build folder) and names it in OUT_VAR.
# -n leaves the name and time out of the header, so the result is reproducible.
function(morlint_gzip file out_var)
  add_custom_command(OUTPUT ${file}.gz
    COMMAND ${GZIP_EXECUTABLE} -n -9 -k -f ${file}
    DEPENDS ${file}
    VERBATIM)
  set(${out_var} ${file}.gz PARENT_SCOPE)
endfunction()
