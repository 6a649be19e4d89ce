# The whole-process scale run's SQLite yardstick: build/bench/sqlite_job (see bench/scale/scale_run.sh).
add_executable(sqlite_job scale/sqlite_job.cpp store/sqlite_catalogue.cpp)
target_include_directories(sqlite_job PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(sqlite_job PRIVATE SQLite::SQLite3)
