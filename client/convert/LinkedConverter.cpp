/*
 * Hands the bytes linked between the begin and end symbols, as one string_view, to
 * Converter::fromImage.
 */
#include "client/convert/LinkedConverter.hpp"

extern "C" const char marvisten_converter_image_begin[];
extern "C" const char marvisten_converter_image_end[];

namespace convert {

std::unique_ptr<const Converter> linkedConverter()
{
    return Converter::fromImage(std::string_view(
        marvisten_converter_image_begin,
        static_cast<std::size_t>(marvisten_converter_image_end - marvisten_converter_image_begin)));
}

} // namespace convert
