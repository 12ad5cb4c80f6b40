#pragma once

// A text dump of an EMF file, one line per record with its fields, for
// golden-file tests and for looking at pages by hand. Example line:
//
//   5 EMR_POLYLINE16 bounds=(59,59,472,59) points=[(59,59) (472,59)]
//
// Records this system writes are shown field by field; other records show
// their size. A file that does not parse gives a single line
// "invalid EMF: <reason>".

#include <cstdint>
#include <span>
#include <string>

namespace meta {

std::string dumpEmf(std::span<const std::uint8_t> data);

// The player's support of every record type, one line each, by chapter:
//
//   Drawing EMR_ARCTO partial: no line to the arc's start
std::string dumpEmfSupport();

} // namespace meta
