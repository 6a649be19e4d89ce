# tavrolin-cli over a card of 100,000 files beside a plain walk of it and beside find(1):
# build/bench/cli_bench (see bench/cli/check_walk_bench.cpp).
tavrolin_add_bench(cli_bench
  SOURCES
    cli/check_walk_bench.cpp
  LIBS tavrolin_cli_commands)
add_dependencies(cli_bench tavrolin-cli)
target_compile_definitions(cli_bench PRIVATE TAVROLIN_CLI_PATH="$<TARGET_FILE:tavrolin-cli>")
