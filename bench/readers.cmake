# Readers beside a writer: build/bench/readers_bench (see bench/readers/readers_bench.cpp).
tavrolin_add_bench(readers_bench SOURCES readers/readers_bench.cpp LIBS tavrolin_store)
