// A box with rounded corners for the layout layer (the report documents'
// cards and section titles): like box(), but its background and border
// follow corners of `radius` points.
#pragma once

#include "documents/pdf/pdf_document.h"

namespace pdf {

// Never split. style.width and style.align place it as box() does.
Block roundedBox(const Block &child, const BoxStyle &style, double radius);

} // namespace pdf
