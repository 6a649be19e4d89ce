# Pictures: build/bench/pictures_bench (the look-alike index at ten million fingerprints, and the
# identification of one picture in memory), and build/bench/picture_hashes, the tool that
# bench/pictures/lookalike_trial.sh and bench/pictures/fingerprint_speed.sh run on real photographs.
tavrolin_add_bench(pictures_bench
  SOURCES pictures/pictures_bench.cpp
  LIBS tavrolin_pictures)
add_executable(picture_hashes pictures/picture_hashes.cpp)
target_link_libraries(picture_hashes PRIVATE tavrolin_pictures)
