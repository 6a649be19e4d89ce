/*
 * Reaches the picture decoders through a table of functions, which comes from the program itself
 * when they are linked in and otherwise from a shared module. The first caller to need the table
 * loads it while other threads wait, and the outcome, table or problem, is kept for the life of
 * the process. File reading stays on this side; only the work on a picture goes through the table.
 */
#include "pictures/picture_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "pictures/decoder_table.h"
#include "pictures/picture_files.h"

// Present when the program links the decoders in; the tool and the window do not, and load them.
extern "C" const pictures::DecoderTable* tavrolin_picture_decoders() __attribute__((weak));

namespace pictures::module {
namespace {

struct Loaded {
  const DecoderTable* table = nullptr;
  std::string problem;
};

// The folder of the running program, from the kernel's own link to it.
std::optional<std::string> ProgramFolder() {
  char path[PATH_MAX];
  // readlink writes no terminating null, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::nullopt;
  std::string program(path, static_cast<std::size_t>(length));
  const std::string::size_type slash = program.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  // "/opt/app/bin/tool" gives "/opt/app/bin"; a program directly in the root gives an empty
  // string, to which the caller's "/" still makes an absolute path.
  return program.substr(0, slash);
}

Loaded Load() {
  // A weak symbol that nothing defines has a null address, so the address is tested before the
  // call.
  if (tavrolin_picture_decoders != nullptr) return {tavrolin_picture_decoders(), {}};
  const std::optional<std::string> folder = ProgramFolder();
  if (!folder) return {nullptr, "cannot load the picture decoders: the program's own folder is unknown"};
  const std::string path = *folder + "/" TAVROLIN_DECODER_MODULE_DIR "/" + kDecoderModuleFile;
  // Never closed: the decoders' threads and their exit handlers may outlive any caller.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    // dlerror may return null, from which no string may be built; the path stands in.
    const char* why = dlerror();
    return {nullptr, std::string("cannot load the picture decoders: ") + (why ? why : path)};
  }
  using Entry = const DecoderTable* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(module, kDecoderEntryName));
  const DecoderTable* table = entry ? entry() : nullptr;
  // The null tests come first because strcmp needs a real string. The sizes are compared as well
  // because these structures cross the module's boundary whole: two sides that disagree on a
  // layout would read and write each other's memory wrongly.
  if (table == nullptr || table->build == nullptr || std::strcmp(table->build, kDecoderBuild) != 0 ||
      table->identity_size != kIdentitySize || table->options_size != kOptionsSize ||
      table->metadata_size != kMetadataSize) {
    return {nullptr, "cannot load the picture decoders: " + path + " is not of this build of the program (" +
                         kDecoderBuild + ")"};
  }
  return {table, {}};
}

// Guards the one write to loaded. After call_once returns, loaded no longer changes and is read
// without a lock.
std::once_flag loading;
Loaded loaded;
std::mutex problem_lock;
bool problem_told = false;  // a picture needed the decoders that are not there

const DecoderTable* Decoders() {
  std::call_once(loading, [] { loaded = Load(); });
  if (loaded.table == nullptr) {
    const std::lock_guard guard(problem_lock);
    problem_told = true;
  }
  return loaded.table;
}

// Nothing here means that there are no decoders, which is different from an empty identity, the
// answer for bytes that are no picture.
std::optional<PictureIdentity> IdentifyLoaded(std::span<const std::uint8_t> bytes, const IdentifyOptions& options) {
  const DecoderTable* decoders = Decoders();
  if (decoders == nullptr) return std::nullopt;
  return decoders->identify(bytes, options);
}

}  // namespace

PictureFileResult IdentifyPictureFile(const std::string& path, const IdentifyOptions& options) {
  return IdentifyPictureFileBy(IdentifyLoaded, path, options);
}

std::vector<PictureFileResult> IdentifyPictureFiles(std::span<const std::string> paths, const IdentifyOptions& options,
                                                    const names::HashOptions& pool) {
  return IdentifyPictureFilesBy(IdentifyLoaded, paths, options, pool);
}

// Asks for the decoders before looking at the path, so a call loads the module whatever kind of
// file is there.
std::optional<PictureMetadata> ReadPictureMetadata(const std::string& path) {
  const DecoderTable* decoders = Decoders();
  if (decoders == nullptr) return std::nullopt;
  return decoders->metadata_of_file(path);
}

std::optional<std::string> LoadProblem() {
  const std::lock_guard guard(problem_lock);
  // The flag is set only after the load has ended, so once it is seen under the lock, the problem
  // text is complete.
  if (!problem_told) return std::nullopt;
  return loaded.problem;
}

}  // namespace pictures::module
