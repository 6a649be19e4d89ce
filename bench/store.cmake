# The catalogue store beside SQLite 3: build/bench/store_bench (see bench/store/store_bench.cpp).
find_package(SQLite3 REQUIRED)
tavrolin_add_bench(store_bench
  SOURCES
    store/store_bench.cpp
    store/corpus.cpp
    store/sqlite_catalogue.cpp
  LIBS tavrolin_store SQLite::SQLite3)

# Full names and fingerprints beside 8.3 names: build/bench/full_names_bench.
tavrolin_add_bench(full_names_bench
  SOURCES
    store/full_names_bench.cpp
    store/corpus.cpp
    store/sqlite_catalogue.cpp
  LIBS tavrolin_store SQLite::SQLite3)

# Pictures at scale: look-alike queries beside the exact check, a card's worth, and the size of a
# picture in the companion store: build/bench/lookalike_bench.
tavrolin_add_bench(lookalike_bench
  SOURCES
    store/lookalike_bench.cpp
    store/corpus.cpp
    store/sqlite_catalogue.cpp
  LIBS tavrolin_cli_commands tavrolin_store SQLite::SQLite3)
