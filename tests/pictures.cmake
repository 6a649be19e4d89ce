# Pictures: metadata read with exiv2, from small pictures made in memory.
tavrolin_add_test(pictures_tests
  SOURCES
    pictures/exif_blocks.cpp
    pictures/metadata_test.cpp
  LIBS tavrolin_pictures)
