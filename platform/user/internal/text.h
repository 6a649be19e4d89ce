#pragma once
// Between the program's byte strings and Qt's strings. Texts are UTF-8; bytes that are not valid
// UTF-8 are shown as replacement characters (list rows keep their bytes, see listbox_model.h).

#include <QString>
#include <string>
#include <string_view>

#include "platform/kernel/wintypes.h"

namespace user_internal {

inline QString ToQt(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
inline QString ToQt(LPCSTR text) { return text ? QString::fromUtf8(text) : QString(); }
inline std::string FromQt(const QString& text) { return text.toUtf8().toStdString(); }

// Copies at most size - 1 bytes of text and a terminator into buffer; returns the bytes copied.
// Nothing is written when buffer is nullptr or size < 1.
int CopyOut(std::string_view text, LPSTR buffer, int size);

// Copies the whole text and a terminator: the caller guarantees room, as LB_GETTEXT's callers do.
int CopyOutWhole(std::string_view text, LPSTR buffer);

// a-z as A-Z; other bytes unchanged.
inline char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// TRUE when text begins with prefix, letters compared without regard to case.
bool StartsWithFolded(std::string_view text, std::string_view prefix);

}  // namespace user_internal
