# The libraries from Debian that the names and the store use, as link items: the shared library
# as a rule, but the archive (linked in) for a program that sets TAVROLIN_LINK_STORE_STATIC on
# itself, where Debian's archive is found. See cli/CMakeLists.txt for the one that does, and why.
#   TAVROLIN_XXHASH_LINK, TAVROLIN_SQLITE_LINK, TAVROLIN_UTF8PROC_LINK
find_package(PkgConfig REQUIRED)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET GLOBAL libxxhash)
find_package(SQLite3 REQUIRED)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_GLOBAL TRUE)
find_library(TAVROLIN_XXHASH_ARCHIVE NAMES libxxhash.a)
find_library(TAVROLIN_SQLITE_ARCHIVE NAMES libsqlite3.a)
# The composed normal form of names (Debian's libutf8proc).
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET GLOBAL libutf8proc)
find_library(TAVROLIN_UTF8PROC_ARCHIVE NAMES libutf8proc.a)

set(linked_in $<BOOL:$<TARGET_PROPERTY:TAVROLIN_LINK_STORE_STATIC>>)
if(TAVROLIN_XXHASH_ARCHIVE)
  set(TAVROLIN_XXHASH_LINK "$<${linked_in}:${TAVROLIN_XXHASH_ARCHIVE}>" "$<$<NOT:${linked_in}>:PkgConfig::XXHASH>")
else()
  set(TAVROLIN_XXHASH_LINK PkgConfig::XXHASH)
endif()
if(TAVROLIN_SQLITE_ARCHIVE)
  # SQLite's archive needs what its shared library would have brought: the maths library.
  set(TAVROLIN_SQLITE_LINK "$<${linked_in}:${TAVROLIN_SQLITE_ARCHIVE}>" "$<${linked_in}:m>"
                           "$<$<NOT:${linked_in}>:SQLite::SQLite3>")
else()
  set(TAVROLIN_SQLITE_LINK SQLite::SQLite3)
endif()
if(TAVROLIN_UTF8PROC_ARCHIVE)
  set(TAVROLIN_UTF8PROC_LINK "$<${linked_in}:${TAVROLIN_UTF8PROC_ARCHIVE}>" "$<$<NOT:${linked_in}>:PkgConfig::UTF8PROC>")
else()
  set(TAVROLIN_UTF8PROC_LINK PkgConfig::UTF8PROC)
endif()
unset(linked_in)
