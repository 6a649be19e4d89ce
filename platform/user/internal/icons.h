#pragma once
// Icons by handle as Qt icons.

#include <QIcon>
#include <QImage>

#include "platform/user/resources.h"

namespace user_internal {

// The picture of an icon image: palette colours, '.' transparent.
QImage ImageOf(const IconImage& icon);

// The icon of a handle from LoadIcon; a null icon for 0 or an unknown handle.
QIcon IconOf(HICON icon);

}  // namespace user_internal
