# Readers beside a writer: build/bench/readers_bench (see bench/readers/readers_bench.cpp).
tavrolin_add_bench(readers_bench SOURCES readers/readers_bench.cpp LIBS tavrolin_store)
# A batch of lookups beside SQLite's: build/bench/batch_check_bench (see bench/readers/batch_check_bench.cpp).
find_package(SQLite3 REQUIRED)
tavrolin_add_bench(batch_check_bench
  SOURCES
    readers/batch_check_bench.cpp
    store/sqlite_catalogue.cpp
  LIBS tavrolin_store SQLite::SQLite3)
