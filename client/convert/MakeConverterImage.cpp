// Builds the converter from the embedded tables and writes its image:
//   make-converter-image FILE
#include "client/convert/Converter.hpp"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make-converter-image FILE\n";
        return 2;
    }
    try {
        const convert::DictionaryTables tables = convert::DictionaryTables::loadEmbedded();
        // A negative last index or an empty table means loading failed, and an image is never
        // written from such tables.
        if (tables.lastDistinctWord < 0 || tables.lastMuchWord < 0 || tables.OnlyWordPY.empty() ||
            tables.OnlyWordPYSD.empty() || tables.MuchWordPY.empty() || tables.MuchWordPYSD.empty()) {
            std::cerr << "make-converter-image: a dictionary table did not load\n";
            return 1;
        }
        const std::string image = convert::Converter(tables).image();
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out.write(image.data(), static_cast<std::streamsize>(image.size()));
        out.close();
        // Checked after close, so a failure while flushing counts too. The partial file is then
        // deleted.
        if (!out) {
            std::cerr << "make-converter-image: cannot write " << argv[1] << "\n";
            std::remove(argv[1]);
            return 1;
        }
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "make-converter-image: " << error.what() << "\n";
        // The throw may come after the file was opened, so it is deleted. Otherwise a truncated
        // image could be left behind.
        std::remove(argv[1]);
        return 1;
    }
}
