#include <cstdio>
#include <iostream>
#include <new>

#include "cli/command_line.h"
#include "cli/exit_codes.h"
#include "platform/kernel/loadstring.h"
#include "shell/TAVROLIN.h"

namespace {

constexpr UINT kNoMemory = 15;  // "INF015 memory allocte failed"

// Out of memory ends as the store's memory message, in the form the store's messages take here,
// and the exit code of a failure, never as an abort. The text is put together on the stack:
// there may be no memory left for anything else.
int OutOfMemory() {
  char text[80];
  if (LoadString(ghInst, kNoMemory, text, sizeof text) == 0) std::snprintf(text, sizeof text, "out of memory");
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", szAppName, text);
  return ToInt(ExitCode::Failure);
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    return RunCommandLine(argc, argv, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    return OutOfMemory();
  }
}
