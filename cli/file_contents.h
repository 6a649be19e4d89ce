#pragma once
// What add and check know of the content of the files they are given: the fingerprint of each
// regular file (names/fingerprint.h) and, for a picture, its picture keys and perceptual
// fingerprints (pictures/picture_identity.h), each file read once, on every core. A FILE need not
// exist, since the catalogue holds names and the picture may be gone from the card already; such
// a name, and one that is not a regular file (a device, a FIFO), is taken by its name alone, as it
// always was. A symbolic link to a regular file stands for that file. What an add does with each
// file is shell/addcontent.h's policy.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/file_list.h"
#include "cli/progress.h"
#include "names/fingerprint.h"
#include "shell/addcontent.h"

// The thumbnails an add has one read make: they wait in memory for the add's end, about 80 MB of
// photographs' at this count, and a batch of the tool's add may hold 250,000 files.
inline constexpr std::size_t kMostThumbnailsHeld = 20'000;

// The content of each of paths, in their order. Each path counts as done on progress once its
// content is known; the hashing of a batch shows there as its files finish. statuses, when given,
// holds for each path what FileList learnt of it, so that a path it looked at already (a name on
// standard input that names no file) is not looked at again. The first `thumbnails` files that
// are read get their FileContent::thumbnail (as store/thumbnails.h keeps it), made from the decode
// that gives their picture keys, so that an add that keeps it decodes each picture once; the
// files after those are read without.
std::vector<FileContent> ReadContents(std::span<const std::string> paths, Progress& progress,
                                      std::span<const std::optional<PathStatus>> statuses = {},
                                      std::size_t thumbnails = 0);
