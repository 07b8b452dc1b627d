# Writes the tool's manual page and shell completions into a folder, as the tool prints them:
#   cmake -DTOOL=path/to/trovix -DOUT=folder -P tool_docs.cmake
function(write_from_tool arguments file)
  get_filename_component(folder ${OUT}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND ${TOOL} ${arguments} OUTPUT_FILE ${OUT}/${file} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TOOL} ${arguments} failed: ${result}")
  endif()
endfunction()

write_from_tool("manpage" man/man1/trovix.1)
write_from_tool("completion;bash" bash-completion/completions/trovix)
write_from_tool("completion;zsh" zsh/site-functions/_trovix)
