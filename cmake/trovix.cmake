# Small helpers shared by every layer's build.

set(TROVIX_WARNINGS -Wall -Wextra -Werror -Wno-unused-parameter)
# g++ 12 at -O3 reports overlapping copies inside its own std::string concatenation that cannot
# happen (a known false positive of that release); every other warning stays an error.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND TROVIX_WARNINGS -Wno-restrict)
endif()

if(TROVIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds every .cpp of a folder (relative to the top) to a target.
function(trovix_add_folder_sources target folder)
  file(GLOB _sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  target_sources(${target} PRIVATE ${_sources})
endfunction()

# One static library per layer folder; the folder's .cpp files are its sources.
function(trovix_layer target folder)
  add_library(${target} STATIC ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  trovix_add_folder_sources(${target} ${folder})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${TROVIX_WARNINGS})
  if(ARGN)
    target_link_libraries(${target} PUBLIC ${ARGN})
  endif()
endfunction()

# One test program per test folder, built from every .cpp in it.
function(trovix_test_folder name folder)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  target_compile_options(${name} PRIVATE ${TROVIX_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TROVIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TROVIX_CORPUS_DIR="${PROJECT_SOURCE_DIR}/../shared/corpus")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# Embeds each file into target as an array of its own (the resource named after the file, in
# upper case) and gives the declarations and the body of a function that lists them.
function(trovix_embed_resources target files prefix out_declarations out_body)
  set(_declarations "")
  set(_entries "")
  foreach(_file IN LISTS files)
    get_filename_component(_name "${_file}" NAME_WE)
    string(TOUPPER "${_name}" _name)
    string(MAKE_C_IDENTIFIER "${prefix}_${_name}" _symbol)
    set(_embedded "${CMAKE_CURRENT_BINARY_DIR}/embedded/${_symbol}.cpp")
    add_custom_command(OUTPUT "${_embedded}"
      COMMAND ${CMAKE_COMMAND} -DINPUT=${_file} -DOUTPUT=${_embedded} -DSYMBOL=${_symbol}
              -P ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
      DEPENDS "${_file}" ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
      COMMENT "Embedding the resource ${_name}"
      VERBATIM)
    target_sources(${target} PRIVATE "${_embedded}")
    string(APPEND _declarations
      "extern const unsigned char ${_symbol}[];\nextern const std::size_t ${_symbol}_size;\n")
    string(APPEND _entries "      {\"${_name}\", ${_symbol}, ${_symbol}_size},\n")
  endforeach()
  if(_entries)
    set(_body "  static const EmbeddedResource resources[] = {\n${_entries}  };\n  return resources;")
  else()
    set(_body "  return {};")
  endif()
  set(${out_declarations} "${_declarations}" PARENT_SCOPE)
  set(${out_body} "${_body}" PARENT_SCOPE)
endfunction()
