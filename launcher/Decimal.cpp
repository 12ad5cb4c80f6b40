/*
 * Parses an unsigned decimal digit string against an upper bound, refusing empty input, any
 * non-digit, and any value beyond max before it could overflow.
 */
#include "launcher/Decimal.hpp"

namespace launcher {

std::optional<qint64> parseDecimal(QByteArrayView digits, qint64 max)
{
    if (digits.isEmpty() || max < 0) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const int digit = c - '0';
        // value * 10 + digit <= max, asked without overflowing.
        if (digit > max || value > (max - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

} // namespace launcher
