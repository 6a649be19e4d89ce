#pragma once
// A look at a card before it is imported: each picture of it (import_plan.h's IsCardPicture, in
// subfolders too), read once for its fingerprint, date taken and thumbnail, and judged against
// the catalogue. The window's Check Card dialog shows the answer; nothing here changes a file.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/folder_walk.h"
#include "names/fingerprint.h"
#include "store/full_catalogue.h"

// What the card check says of one picture.
enum class CardVerdict {
  New,         // not archived in any form
  Changed,     // its name is archived, for other pictures only
  CopyOf,      // the same picture is archived under another name (other)
  LooksLike,   // an archived picture looks the same (other)
  Archived,    // archived under this name
  Unreadable,  // could not be read (problem says why)
  Failed,      // the store failed; its message was shown
};

struct CardVerdictOf {
  CardVerdict verdict = CardVerdict::New;
  std::string other;  // CopyOf, LooksLike: the archived picture's name
};

// The store's answer as a card verdict: the one place that knows both.
CardVerdictOf VerdictOf(const fullcat::CheckAnswer& answer);

// Whether a picture with this verdict is one that an import copies: new ones and changed ones.
bool ImportTakes(CardVerdict verdict);

// The word a verdict is shown with ("new", "changed", "copy of", "looks like", "archived",
// "unreadable", "failed").
const char* VerdictWord(CardVerdict verdict);

struct CheckedPicture {
  std::string path;          // on the card
  std::string name;          // as the catalogue prints it
  std::uint64_t bytes = 0;   // its size, once read
  CardVerdict verdict = CardVerdict::Unreadable;
  std::string other;         // CopyOf, LooksLike
  std::string taken;         // "YYYY-MM-DDTHH:MM:SS", empty when unknown
  std::string problem;       // Unreadable: why
  std::vector<std::uint8_t> thumbnail;  // a JPEG, upright; empty when the picture was not decoded
  std::optional<names::Fingerprint> content;  // once read
  fullcat::PictureKeys picture;                // what the catalogue knows a picture by, once read
  std::optional<fullcat::LookalikeQuery> lookalike;
};

// The pictures of the folder card and its subfolders, in the walk's order; the walk's problems are
// written to notes, and walkFailed (when given) says whether some folder could not be read.
std::vector<std::string> CardPictures(const std::string& card, const WalkOptions& walk, std::ostream& notes,
                                      bool* walkFailed = nullptr);

// Reads the pictures at paths, on every core: their fingerprint, date taken and thumbnail; the
// store is not used, so this may run on a thread of its own. pool's progress and cancel are those
// of the reading; a picture not read because of a cancel is Unreadable with the problem "not read".
std::vector<CheckedPicture> ReadCardPictures(std::span<const std::string> paths, const names::HashOptions& pool = {});

// Gives each picture that was read its verdict, in one read of the store for each slice of a
// thousand pictures. The store must be open.
void JudgeCardPictures(std::span<CheckedPicture> pictures);

// Both of the above.
std::vector<CheckedPicture> CheckCardPictures(std::span<const std::string> paths, const names::HashOptions& pool = {});
