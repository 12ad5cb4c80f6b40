/*
 * Builds the six shared conversion options, each a callback that parses its value straight into a
 * ConversionSettings owned by the caller. The lambdas hold references, so settings must stay alive
 * until parsing is over.
 */
#include "cli/ConversionOptions.hpp"

#include <charconv>

namespace cli {
namespace {

// Accepts only a whole decimal number from 1 to kMaxPerLine. "18" gives 18, while "", "18x", "+5",
// "0" and numbers too large for int fail and leave out unchanged.
bool count(std::string_view value, int& out)
{
    int n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (error != std::errc{} || end != value.data() + value.size() || n < 1 || n > kMaxPerLine)
        return false;
    out = n;
    return true;
}

} // namespace

std::vector<Option> conversionOptions(ConversionSettings& settings)
{
    using convert::InputEncoding;
    using convert::Layout;
    using convert::LetterCase;
    using convert::Tone;
    convert::ConvertOptions& c = settings.convert;
    return {
        {'t', "tone",
         [&c](const std::string& v) {
             return pickValue(v, {{"marks", Tone::Marks}, {"none", Tone::None}}, c.tone);
         }},
        {'l', "layout",
         [&c](const std::string& v) {
             return pickValue(v, {{"pinyin", Layout::PinyinOnly}, {"above", Layout::PinyinAbove}}, c.layout);
         }},
        {'n', "per-line",
         [&settings](const std::string& v) {
             // This is set before the value is checked, so a refused value also counts as given.
             settings.perLineGiven = true;
             return count(v, settings.convert.perLine);
         }},
        {'c', "case",
         [&c](const std::string& v) {
             return pickValue(
                 v, {{"first", LetterCase::FirstUpper}, {"upper", LetterCase::Upper}, {"lower", LetterCase::Lower}},
                 c.letterCase);
         }},
        {'f', "filter",
         [&c](const std::string& v) {
             return pickValue(v, {{"on", true}, {"off", false}}, c.hanziOnly);
         }},
        {'i', "input-encoding",
         [&settings](const std::string& v) {
             return pickValue(
                 v, {{"auto", InputEncoding::Auto}, {"utf8", InputEncoding::Utf8}, {"gbk", InputEncoding::Gbk}},
                 settings.inputEncoding);
         }},
    };
}

} // namespace cli
