# Writes a C++ source holding files' bytes as they are, for a program to
# serve them without reading the file system at run time:
#
#   cmake -D OUTPUT=<file.cpp> -D HEADER=<dir/header.h> -D NAMESPACE=<ns> -D "FILES=<path>;..."
#         -P embed_files.cmake
#
# The header declares `struct EmbeddedFile { const char* name; const unsigned
# char* data; size_t size; }` and `std::span<const EmbeddedFile>
# embedded_files()`; each file is named by its base name, in the order given.
foreach(variable OUTPUT HEADER NAMESPACE FILES)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "embed_files.cmake wants -D ${variable}=...")
    endif()
endforeach()

string(REPEAT "." 32 sixteen_bytes) # in hexadecimal digits
set(arrays "")
set(rows "")
set(index 0)
foreach(path IN LISTS FILES)
    get_filename_component(name ${path} NAME)
    file(READ ${path} hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    string(REGEX REPLACE "(${sixteen_bytes})" "\\1\n" hex "${hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    # A zero after the bytes: no array is empty, and text ends in a NUL.
    string(APPEND arrays "// ${name}, ${size} bytes\nconst unsigned char file_${index}[] = {\n${bytes}0x00};\n")
    string(APPEND rows "    {\"${name}\", file_${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
endforeach()

file(WRITE ${OUTPUT} "// Generated at build time by cmake/embed_files.cmake: do not edit.
#include \"${HEADER}\"

namespace ${NAMESPACE} {

namespace {

${arrays}
constexpr EmbeddedFile FILES[] = {
${rows}};

} // namespace

std::span<const EmbeddedFile> embedded_files() { return FILES; }

} // namespace ${NAMESPACE}
")
