# The window layer at scale (LB_DIR on 100,000 files, bulk adds, selections), offscreen.
if(TAVROLIN_GUI AND TARGET tavrolin_uitest)
  tavrolin_add_bench(user_bench
    SOURCES user/user_bench.cpp
    LIBS tavrolin_uitest)
endif()
