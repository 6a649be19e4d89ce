# tavrolin-cli over a card of 100,000 files beside a plain walk of it: build/bench/cli_bench
# (see bench/cli/check_walk_bench.cpp).
tavrolin_add_bench(cli_bench
  SOURCES
    cli/check_walk_bench.cpp
  LIBS tavrolin_cli_commands)
