#pragma once
// What an add does for the thumbnails of what it catalogued (store/thumbnails.h): each new
// entry's thumbnail, made by the read that gave its fingerprint or else from its file decoded at
// a reduced scale here, is kept beside the catalogue by the content it shows, once the entries
// are durable. The add of the window, of tavrolin-cli and of
// an import all come here, so that each keeps the same thumbnails; and so do the deletes of the
// window and of tavrolin-cli, which take away the thumbnails of what they took out.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "names/fingerprint.h"
#include "store/thumbnails.h"

struct AddedPicture {
  std::string path;              // the file that was catalogued
  names::Fingerprint content;    // as it was catalogued
  // The thumbnail made in the read that gave content (empty when that read made none: no
  // picture, or one that cannot be decoded); nothing when that read made no thumbnails, and the
  // file is decoded for one here.
  std::optional<std::vector<std::uint8_t>> thumbnail;
};

// Keeps the thumbnails of pictures in the catalogue homedir (a DOS path, as the store has it),
// unless thumbs::Keeping() says not to. A file that is no picture, that cannot be decoded or that
// changed since it was catalogued gets none, and one kept already is left as it is. Returns the
// thumbnails kept, or -1 when the file of thumbnails could not be written; why is then in
// *problem. Never changes the catalogue.
int KeepThumbnails(const char* homedir, std::span<const AddedPicture> pictures, std::string* problem = nullptr);

// Keeps thumbnails made already (decoded in the read that hashed their files), as above.
int KeepDecodedThumbnails(const char* homedir, std::span<const thumbs::Thumbnail> thumbnails,
                          std::string* problem = nullptr);

// The thumbnail kept for content in the catalogue homedir: a JPEG's bytes, or empty when none is.
std::vector<std::uint8_t> KeptThumbnail(const char* homedir, const names::Fingerprint& content);

// A picture that a delete takes out: the name it is catalogued under, and its content.
struct DeletedPicture {
  std::string name;
  names::Fingerprint content;
};

// The pictures of the catalogued name that Find gives for name, those with a content: what a
// delete must learn of them before they go. The whole catalogue must be open. A failure of the
// store is not told here: it costs only thumbnails left behind, and the delete tells for itself.
std::vector<DeletedPicture> PicturesOfName(std::string_view name);

// Once a delete has committed: removes from the catalogue homedir's thumbnails those of the
// pictures whose content no catalogued picture holds any more (the same bytes under another name
// keep theirs). A catalogue without a file of thumbnails gets none. The number removed, or -1 when
// the file could not be written, why in *problem: the delete is done all the same, and a thumbnail
// left is never shown (one is only looked up by the content of a catalogued picture). A look of
// the catalogue that fails keeps the thumbnail, untold.
int DropThumbnails(const char* homedir, std::span<const DeletedPicture> pictures, std::string* problem = nullptr);
