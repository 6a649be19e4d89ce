# The Add Files dialog at scale: opening it on a folder of 100,000 files, and adding all of them
# into a catalogue of 1,000,000 names. Runs offscreen.
if(TAVROLIN_GUI AND TARGET tavrolin_uitest)
  tavrolin_add_bench(adddlg_bench
    SOURCES adddlg/adddlg_bench.cpp
    LIBS tavrolin_window tavrolin_uitest)
endif()
