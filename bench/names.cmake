# Names and fingerprints: build/bench/names_bench (see bench/names/picture_folder.h for the folder
# of pictures that the hashing benchmarks make in /tmp while they run).
tavrolin_add_bench(names_bench
  SOURCES
    names/names_bench.cpp
    names/picture_folder.cpp
  LIBS tavrolin_names)
