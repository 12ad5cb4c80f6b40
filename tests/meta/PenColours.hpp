#pragma once

// The colours of the pens a page file creates, one for each pen record in
// file order, as COLORREF values (red in the low byte); empty when the file
// does not parse. The fields are read through libUEMF's record structures.

#include "client/meta/device/EmfReader.hpp"

#include <QByteArray>

#include <uemf.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace meta::test {

inline std::vector<std::uint32_t> penColours(const QByteArray& page)
{
    EmfFile file;
    std::string error;
    if (!parseEmf({reinterpret_cast<const std::uint8_t*>(page.constData()), std::size_t(page.size())}, file, error))
        return {};
    const auto colorRef = [](const U_COLORREF& c) { return std::uint32_t(c.Red | c.Green << 8 | c.Blue << 16); };
    std::vector<std::uint32_t> colours;
    for (const RecordView& record : file.records) {
        if (record.type() == U_EMR_CREATEPEN) {
            U_EMRCREATEPEN pen;
            if (record.read(pen))
                colours.push_back(colorRef(pen.lopn.lopnColor));
        } else if (record.type() == U_EMR_EXTCREATEPEN) {
            U_EMREXTCREATEPEN pen;
            if (record.read(pen, offsetof(U_EMREXTCREATEPEN, elp.elpStyleEntry)))
                colours.push_back(colorRef(pen.elp.elpColor));
        }
    }
    return colours;
}

} // namespace meta::test
