# Turns Unicode's CaseFolding.txt (INPUT) into the C++ table of simple case folding (OUTPUT):
# the mappings of status C (common) and S (simple), one code point to one, in the file's order,
# which is ascending. The full foldings (F) and the Turkic ones (T) are left out: a name keeps
# one letter per letter, and the fold must not depend on a language.
file(STRINGS ${INPUT} header LIMIT_COUNT 1)
string(REGEX MATCH "CaseFolding-([0-9.]+)\\.txt" version_match "${header}")
if(NOT version_match)
  message(FATAL_ERROR "${INPUT} does not start with the CaseFolding-<version>.txt line")
endif()
set(version ${CMAKE_MATCH_1})

file(STRINGS ${INPUT} lines REGEX "^[0-9A-F]+; [CS]; [0-9A-F]+;")
set(body "")
set(count 0)
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([0-9A-F]+); [CS]; ([0-9A-F]+);" pair "${line}")
  string(APPEND body "    {0x${CMAKE_MATCH_1}, 0x${CMAKE_MATCH_2}},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count LESS 1000)
  message(FATAL_ERROR "${INPUT} gave only ${count} simple case foldings")
endif()

file(WRITE ${OUTPUT}.tmp
"// Made at build time from ${INPUT} by names/make_case_fold_table.cmake; do not edit.\n"
"inline constexpr char kCaseFoldingVersion[] = \"${version}\";\n"
"inline constexpr FoldPair kCaseFolding[${count}] = {\n${body}};\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
