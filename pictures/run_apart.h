#pragma once
// Some decoders from outside the project abort (a failed assertion) or crash on hostile files, and
// may hang on others. Their work runs in a child process of its own, which shares the file's bytes
// as they are in memory (copy on write) and hands back only a few bytes of result; it is killed
// when it takes too long. A crash of the decoder then costs one file's picture identity, never the
// program.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace pictures {

// What work returned in the child, or nothing when the child crashed, ended without a word, took
// longer than `limit` or answered more than `max_bytes`. The child does nothing but work, a write
// and _exit: no crash handler of the program's runs there, it leaves no core, and what it writes
// to standard output or error is thrown away.
std::optional<std::string> RunApart(const std::function<std::string()>& work, std::chrono::milliseconds limit,
                                    std::size_t max_bytes);

}  // namespace pictures
