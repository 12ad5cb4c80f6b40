#pragma once
// The converter linked into the program as an image (convert_image): ready
// at once, without decoding and indexing the tables.

#include "client/convert/Converter.hpp"

#include <memory>

namespace convert {

/// The linked image's converter, equal to Converter(DictionaryTables::loadEmbedded()).
/// Throws ImageError when the image is not one this program wrote.
std::unique_ptr<const Converter> linkedConverter();

} // namespace convert
