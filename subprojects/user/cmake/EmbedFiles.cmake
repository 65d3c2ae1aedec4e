# Writes OUTPUT, a C++ source that holds each of FILES (a list of paths) as
# a raw string literal in the table Velta::User::xmlViewFiles() declares
# (src/XmlViewFiles.h). Run as a build step, so that an edited file is built
# in again: cmake -DOUTPUT=... -DFILES=... -P EmbedFiles.cmake
set(delimiter "velta")
set(entries "")
foreach(path IN LISTS FILES)
  get_filename_component(name "${path}" NAME)
  file(READ "${path}" text)
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${path} holds the literal's end \")${delimiter}\"")
  endif()
  string(APPEND entries "    {\"${name}\", R\"${delimiter}(${text})${delimiter}\"},\n")
endforeach()
file(WRITE "${OUTPUT}"
  "// Generated from subprojects/user/xml by EmbedFiles.cmake: edit those files.\n"
  "#include \"XmlViewFiles.h\"\n\n"
  "namespace Velta::User {\n\n"
  "namespace {\n"
  "const BuiltInFile files[] = {\n"
  "${entries}"
  "};\n"
  "} // namespace\n\n"
  "std::span<const BuiltInFile> xmlViewFiles() { return files; }\n\n"
  "} // namespace Velta::User\n")
