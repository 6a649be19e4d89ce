#include <algorithm>
#include <cctype>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/escaping.h"
#include "cli/keep_thumbnails.h"
#include "cli/names.h"
#include "names/fingerprint.h"
#include "shell/TAVROLIN.h"
#include "store/full_catalogue.h"

namespace {

// How many names one pass of the store deletes: each pass goes over the data file once, so a long
// list is best given whole; passes keep a list of any length to a bounded journal and show progress.
constexpr std::size_t kDeletePass = 10000;

// The hash of the picture that --picture names: the bytes of the file there, or 32 hex digits.
std::optional<names::ContentHash> PictureHash(const std::string& picture, Output& io) {
  const names::FingerprintResult read = names::FingerprintFile(picture);
  if (read.status == names::FingerprintStatus::Done) return read.fingerprint.hash;
  if (picture.size() == 32 && std::all_of(picture.begin(), picture.end(), [](unsigned char c) { return std::isxdigit(c); })) {
    names::ContentHash hash;
    hash.high = std::stoull(picture.substr(0, 16), nullptr, 16);
    hash.low = std::stoull(picture.substr(16), nullptr, 16);
    return hash;
  }
  io.err << "tavrolin-cli: " << Escaped(picture) << ": neither a file that can be read nor a hash of 32 hex digits\n";
  return std::nullopt;
}

// Once a delete is durable, the thumbnails of the pictures it took out go too; one that cannot be
// removed is only a note, never a failure of the delete.
void DropThumbnailsOf(std::span<const DeletedPicture> pictures, Output& io) {
  std::string problem;
  if (DropThumbnails(Homedir, pictures, &problem) < 0) {
    io.err << "tavrolin-cli: the thumbnails of the deleted pictures were left in compthmb.db: " << problem << "\n";
  }
}

ExitCode DeletePictures(const std::vector<std::string>& names, const std::string& picture, Output& io) {
  const std::optional<names::ContentHash> hash = PictureHash(picture, io);
  if (!hash) return ExitCode::Failure;
  bool missing = false, failed = false;
  for (const std::string& typed : names) {
    io.progress.Seen();
    const FileName name = NameOf(typed);
    const char* outcome = "not found";
    if (!name.problem) {
      std::vector<DeletedPicture> going = PicturesOfName(name.name);
      std::erase_if(going, [&](const DeletedPicture& picture) { return picture.content.hash != *hash; });
      const fullcat::Answer<fullcat::DeleteResult> deleted = fullcat::DeletePicture(name.name, *hash);
      ShowStatus(hwnd, deleted.status);
      switch (deleted.result) {
        case fullcat::DeleteResult::Deleted:
          outcome = "deleted";
          DropThumbnailsOf(going, io);
          break;
        case fullcat::DeleteResult::NotCatalogued: break;
        case fullcat::DeleteResult::KeptAsRecord:
          outcome = "kept";
          io.err << "tavrolin-cli: " << Escaped(name.shown)
                 << ": the picture is the name's record, which goes only with the whole name and its other pictures\n";
          break;
        case fullcat::DeleteResult::Failed: outcome = "failed"; break;
      }
    }
    missing = missing || outcome[0] == 'n' || outcome[0] == 'k';
    failed = failed || outcome[0] == 'f';
    io.report.Write({Field::Text("outcome", outcome), Field::Text("name", name.shown)});
    io.report.Flush();
    io.progress.Done();
  }
  return failed ? ExitCode::Failure : missing ? ExitCode::Negative : ExitCode::Ok;
}

}  // namespace

ExitCode DeleteNames(const std::vector<std::string>& names, Output& io, const std::optional<std::string>& picture) {
  if (picture) return DeletePictures(names, *picture, io);
  bool missing = false;
  bool failed = false;
  for (std::size_t first = 0; first < names.size(); first += kDeletePass) {
    const std::size_t end = std::min(names.size(), first + kDeletePass);
    // Unlike the Search dialog's key, a long name is not cut to 8 characters: the cut name would
    // be another file's, and its record would go.
    std::vector<FileName> pass;
    std::vector<std::string> catalogued;             // NAME of a deleted full name, as it was catalogued
    std::vector<std::vector<std::string>> further;   // the file names of each name's further pictures
    std::vector<std::vector<DeletedPicture>> going;  // each name's pictures with a content
    std::vector<std::string_view> asked;
    for (std::size_t i = first; i < end; ++i) {
      io.progress.Seen();
      FileName& name = pass.emplace_back(NameOf(names[i]));
      std::string& shown = catalogued.emplace_back(name.shown);
      std::vector<std::string>& others = further.emplace_back();
      std::vector<DeletedPicture>& pictures = going.emplace_back();
      // A full name, and the pictures of a name, are known only before they go. A lookup that
      // fails here costs only the spelling and the further lines: the delete tells for itself.
      if (name.problem) continue;
      const fullcat::Found found = fullcat::Find(name.name);
      ShowStatus(hwnd, found.status);
      if (const std::optional<fullcat::Entry>& entry = found.entry) {
        if (name.split.kind == names::NameKind::Full) shown = ShownName(*entry);
        if (entry->fingerprint) {
          const fullcat::Answer<std::vector<fullcat::Entry>> found_pictures = fullcat::Pictures(*entry);
          ShowStatus(hwnd, found_pictures.status);
          for (const fullcat::Entry& picture : found_pictures.result) {
            if (picture.further) others.push_back(picture.name);
            if (picture.fingerprint) pictures.push_back({picture.name, *picture.fingerprint});
          }
        }
      }
    }
    for (const FileName& name : pass) {
      if (!name.problem) asked.emplace_back(name.name);
    }
    std::vector<fullcat::DeleteResult> results;
    if (!asked.empty()) {
      fullcat::Answer<std::vector<fullcat::DeleteResult>> deleted = fullcat::Delete(asked);
      ShowStatus(hwnd, deleted.status);
      results = std::move(deleted.result);
    }

    // The pass is on disk, or undone, when the store returns: its lines are true now, and are
    // flushed at once so that a tool killed in the next pass has said what this one did.
    std::size_t at = 0;
    std::vector<DeletedPicture> deleted;
    for (std::size_t i = 0; i < pass.size(); ++i) {
      const FileName& name = pass[i];
      const char* outcome = "not found";
      if (!name.problem) {
        const fullcat::DeleteResult result = at < results.size() ? results[at] : fullcat::DeleteResult::Failed;
        ++at;
        outcome = result == fullcat::DeleteResult::Deleted         ? "deleted"
                  : result == fullcat::DeleteResult::NotCatalogued ? "not found"
                                                                   : "failed";
      }
      missing = missing || outcome[0] == 'n';
      failed = failed || outcome[0] == 'f';
      // A name not found is written as it was asked for.
      io.report.Write({Field::Text("outcome", outcome), Field::Text("name", outcome[0] == 'd' ? catalogued[i] : name.shown)});
      if (outcome[0] == 'd') {
        for (const std::string& other : further[i]) io.report.Write({Field::Text("outcome", outcome), Field::Text("name", other)});
        deleted.insert(deleted.end(), going[i].begin(), going[i].end());
      }
      io.progress.Done();
    }
    io.report.Flush();
    DropThumbnailsOf(deleted, io);
  }
  return failed ? ExitCode::Failure : missing ? ExitCode::Negative : ExitCode::Ok;
}
