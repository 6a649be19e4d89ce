# Pictures: metadata read with exiv2, the identity of image data, perceptual fingerprints and the
# index of them, and the bounds of every decode; on two small real photographs
# (tests/pictures/fixtures) and their other forms made at run time by ImageMagick and jpegtran.
find_package(ZLIB REQUIRED)
tavrolin_add_test(pictures_tests
  SOURCES
    pictures/decode_bounds_test.cpp
    support/exif_blocks.cpp
    pictures/image_identity_test.cpp
    pictures/lookalike_index_test.cpp
    pictures/metadata_test.cpp
    pictures/perceptual_hash_test.cpp
    pictures/picture_files.cpp
  LIBS tavrolin_pictures ZLIB::ZLIB)
target_compile_definitions(pictures_tests PRIVATE TAVROLIN_PICTURE_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/pictures/fixtures")
