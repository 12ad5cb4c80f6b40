#pragma once
// The one way the launcher reads a number that comes from outside: a header
// field, a date's part, a manifest's size, a port.

#include <QByteArrayView>

#include <optional>

namespace launcher {

// The value of `digits` when it is nothing but ASCII digits, at least one,
// and the value is at most `max` (which is not negative); else nothing. No
// sign, no blanks, no other base: "0042" gives 42, " 42", "+42", "4 2" and
// "0x2A" give nothing, and "1000" with max 999 gives nothing. Leading zeros
// are the caller's to refuse where a format forbids them.
std::optional<qint64> parseDecimal(QByteArrayView digits, qint64 max);

} // namespace launcher
