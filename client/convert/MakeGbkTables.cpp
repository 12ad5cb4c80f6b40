// Tabulates GBK as glibc's iconv knows it (code page 936), for the conversion
// library to link in:
//   make-gbk-tables FILE
// FILE gets 0x10000 UTF-16 characters by code (0xFFFF where a code has none),
// then 0x10000 codes by character (0 where a character has none; NUL's code
// is found directly), both in this machine's byte order. A one-byte code is
// its byte; a two-byte code has the lead byte high.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iconv.h>
#include <iostream>
#include <vector>

namespace {

constexpr char16_t kNoChar = 0xFFFF;

// Converts count codes of `width` bytes each, all in one buffer; a code that
// iconv rejects is given no character and skipped.
void convertRun(iconv_t cd, const unsigned char* codes, std::size_t count, std::size_t width, char16_t* decoded)
{
    std::vector<char16_t> out(count + 1);
    std::size_t done = 0;
    while (done < count) {
        char* inPtr = reinterpret_cast<char*>(const_cast<unsigned char*>(codes + done * width));
        std::size_t inLeft = (count - done) * width;
        char* outPtr = reinterpret_cast<char*>(out.data() + done);
        std::size_t outLeft = (count + 1 - done) * sizeof(char16_t);
        const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const std::size_t converted = (count - done) - inLeft / width;
        for (std::size_t i = done; i < done + converted; ++i)
            decoded[i] = out[i];
        done += converted;
        if (result == static_cast<std::size_t>(-1) && done < count)
            decoded[done++] = kNoChar; // rejected code
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make-gbk-tables FILE\n";
        return 2;
    }
    iconv_t cd = iconv_open("UTF-16LE", "CP936");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::cerr << "make-gbk-tables: iconv has no CP936 converter\n";
        return 1;
    }
    std::vector<char16_t> decode(0x10000, kNoChar);
    std::vector<std::uint16_t> encode(0x10000, 0);
    unsigned char singles[0x100];
    for (unsigned b = 0; b < 0x100; ++b)
        singles[b] = static_cast<unsigned char>(b);
    // Lead bytes alone are rejected, and so are the incomplete tails of their
    // runs; those codes stay without a character.
    convertRun(cd, singles, 0x80, 1, decode.data());
    for (unsigned b = 0x80; b < 0x100; ++b)
        convertRun(cd, singles + b, 1, 1, decode.data() + b);
    unsigned char pairs[2 * 0xBF];
    char16_t row[0xBF];
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            pairs[2 * (trail - 0x40)] = static_cast<unsigned char>(lead);
            pairs[2 * (trail - 0x40) + 1] = static_cast<unsigned char>(trail);
        }
        convertRun(cd, pairs, 0xBF, 2, row);
        std::copy(row, row + 0xBF, decode.data() + (lead << 8 | 0x40));
    }
    iconv_close(cd);
    // Encoding keeps the first code of a character that two codes decode to.
    for (unsigned code = 0xFFFF; code > 0; --code) {
        if (decode[code] != kNoChar)
            encode[decode[code]] = static_cast<std::uint16_t>(code);
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(decode.data()), static_cast<std::streamsize>(decode.size() * 2));
    out.write(reinterpret_cast<const char*>(encode.data()), static_cast<std::streamsize>(encode.size() * 2));
    out.close();
    if (!out) {
        std::cerr << "make-gbk-tables: cannot write " << argv[1] << "\n";
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
