# Writes a C++ source that holds files as byte arrays, for images built into
# the programs. Run at configure time:
#   embedFiles(OUTPUT out.cpp NAME table HEADER header.h FILES a.png b.png ...)
# defines `const EmbeddedFile table[]` and `const int tableCount` (EmbeddedFile
# comes from HEADER), in the order of FILES.
function(embedFiles)
  cmake_parse_arguments(E "" "OUTPUT;NAME;HEADER" "FILES" ${ARGN})
  set(text "// Made by embedFiles.cmake from the files named below; edit those, not this.\n")
  string(APPEND text "#include \"${E_HEADER}\"\n\n")
  set(index 0)
  set(entries "")
  foreach(path ${E_FILES})
    file(READ ${path} hex HEX)
    string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
    # Sixteen bytes to a line (CMake's expressions have no counted repeats).
    string(REPEAT "0x..," 16 line)
    string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
    get_filename_component(name ${path} NAME)
    string(APPEND text "// ${name}\nstatic const unsigned char file${index}[] = {\n    ${bytes}\n};\n")
    string(APPEND entries "    {file${index}, sizeof file${index}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND text "\nconst EmbeddedFile ${E_NAME}[] = {\n${entries}};\nconst int ${E_NAME}Count = ${index};\n")
  # Rewritten only when it changes, so that a new configure run rebuilds nothing.
  file(CONFIGURE OUTPUT ${E_OUTPUT} CONTENT "${text}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${E_FILES})
endfunction()
