#pragma once
// The options that say how a text is converted, which convert and sheet both
// take: -t, -l, -n, -c, -f and -i with their long forms.

#include "cli/CommandLine.hpp"
#include "client/convert/Converter.hpp"
#include "client/convert/InputText.hpp"

#include <vector>

namespace cli {

struct ConversionSettings {
    convert::ConvertOptions convert;
    convert::InputEncoding inputEncoding = convert::InputEncoding::Auto;
    bool perLineGiven = false; ///< -n was given (sheet's default depends on the font size)
};

/// The largest count -n takes.
inline constexpr int kMaxPerLine = 1000000;

/// The six options, storing their values into settings, which must outlive
/// them.
std::vector<Option> conversionOptions(ConversionSettings& settings);

} // namespace cli
