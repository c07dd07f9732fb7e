// Image decoding through gdk-pixbuf, and file reading for image|from_path.
#pragma once

#include "shell/groups/rgba_image.hpp"

namespace orvane::shell::groups {

ImageDecoder gdk_pixbuf_image_decoder();

}  // namespace orvane::shell::groups
