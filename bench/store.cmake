# The catalogue store beside SQLite 3: build/bench/store_bench (see bench/store/store_bench.cpp).
find_package(SQLite3 REQUIRED)
tavrolin_add_bench(store_bench
  SOURCES
    store/store_bench.cpp
    store/corpus.cpp
    store/sqlite_catalogue.cpp
  LIBS tavrolin_store SQLite::SQLite3)
