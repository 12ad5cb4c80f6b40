#include "launcher/Executable.hpp"

#include <QByteArray>
#include <QFile>

#include <elf.h>

#include <cstring>

namespace launcher {

namespace {

// Where the ELF header's fields lie: the identification, then e_type and
// e_machine, 16 bits each, in the file's byte order.
constexpr qsizetype kTypeOffset = EI_NIDENT;
constexpr qsizetype kMachineOffset = EI_NIDENT + 2;

std::uint16_t field16(QByteArrayView header, qsizetype offset)
{
    std::uint16_t value = 0;
    std::memcpy(&value, header.data() + offset, sizeof value);
    return value;
}

// The launcher's own header: the machine it runs on runs its kind of file.
const QByteArray& ownHeader()
{
    static const QByteArray header = [] {
        QFile self(QStringLiteral("/proc/self/exe"));
        return self.open(QIODevice::ReadOnly) ? self.read(kExecutableHeaderBytes) : QByteArray();
    }();
    return header;
}

} // namespace

bool isExecutableForThisMachine(QByteArrayView header)
{
    const QByteArray& own = ownHeader();
    const qsizetype needed = own.size() > EI_CLASS && own[EI_CLASS] == ELFCLASS64 ? qsizetype(sizeof(Elf64_Ehdr))
                                                                                  : qsizetype(sizeof(Elf32_Ehdr));
    if (own.size() < needed || header.size() < needed || std::memcmp(header.data(), ELFMAG, SELFMAG) != 0) {
        return false;
    }
    // Compared with our own header, the fields need no byte swapping.
    const std::uint16_t type = field16(header, kTypeOffset);
    return header[EI_CLASS] == own[EI_CLASS] && header[EI_DATA] == own[EI_DATA] && header[EI_VERSION] == EV_CURRENT &&
           (type == ET_EXEC || type == ET_DYN) && field16(header, kMachineOffset) == field16(own, kMachineOffset);
}

} // namespace launcher
