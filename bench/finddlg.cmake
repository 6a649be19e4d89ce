# The Search dialog's list at scale: EditFill, which runs on every change of the edit, on
# catalogues of up to 1,000,000 names, offscreen.
if(TAVROLIN_GUI AND TAVROLIN_TESTS)
  tavrolin_add_bench(finddlg_bench
    SOURCES finddlg/editfill_bench.cpp
    LIBS tavrolin_window tavrolin_uitest)
endif()
