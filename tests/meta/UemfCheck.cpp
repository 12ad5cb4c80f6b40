/*
 * Walks an EMF byte span record by record with libUEMF's own size and safety checks, then compares
 * the header's stated counts against what the walk found. The walk fills offsets as it goes, and
 * the header check on the record count relies on them. Each fault is appended to problems in the
 * order met. A broken record chain stops the walk, but the header checks still run, unless the
 * header itself is too short.
 */
#include "tests/meta/UemfCheck.hpp"

#include <uemf.h>
#include <uemf_endian.h>
#include <uemf_safe.h>

namespace meta::test {

UemfWalk walkWithUemf(std::span<const std::uint8_t> data)
{
    UemfWalk out;
    // Each check only appends a message, and most let the walk carry on, so one file can report
    // several faults.
    auto problem = [&](const std::string& what) { out.problems.push_back(what); };
    const char* const begin = reinterpret_cast<const char*>(data.data());
    const char* const end = begin + data.size();

    bool ended = false;
    for (std::size_t at = 0; at < data.size();) {
        const std::string where = "record " + std::to_string(out.offsets.size()) + " at byte " + std::to_string(at);
        // Bytes left after the end record are a fault of their own; the loop only gets here while
        // at is still short of the data size.
        if (ended) {
            problem(where + ": follows the end record");
            break;
        }
        std::uint32_t size = 0, type = 0;
        // The last argument 1 reads the fields as they stand: the file's
        // little-endian order is this machine's.
        if (!U_emf_record_sizeok(begin + at, end, &size, &type, 1)) {
            problem(where + ": runs past the end of the file");
            break;
        }
        // Rejecting a size below the type-and-size prefix also keeps a zero size from leaving at
        // unchanged and looping forever.
        if (size < sizeof(U_EMR) || size % 4 != 0) {
            problem(where + ": size " + std::to_string(size) + " is not a whole number of words");
            break;
        }
        if (!U_emf_record_safe(begin + at))
            problem(where + ": libUEMF finds a count or offset outside the record");
        if (out.offsets.empty() && type != U_EMR_HEADER)
            problem(where + ": the file does not start with a header");
        ended = type == U_EMR_EOF;
        if (ended) {
            std::uint32_t last = 0;
            // The end record's final 32-bit field sits at size - 4; sizeok has already shown the
            // whole record lies inside the file.
            std::memcpy(&last, begin + at + size - 4, 4);
            if (last != size)
                problem(where + ": the end record's last field " + std::to_string(last) + " is not its size");
        }
        out.offsets.push_back(at);
        at += size;
    }
    if (!ended)
        problem("the file has no end record");

    // The header is read from offset 0 even when the first record's type was wrong, so its fields
    // are still checked one by one.
    const std::optional<U_EMRHEADER> header = uemfRecord<U_EMRHEADER>(data, 0);
    if (!header) {
        problem("the header is cut short");
        return out;
    }
    if (header->dSignature != U_ENHMETA_SIGNATURE)
        problem("the header lacks the EMF signature");
    if (header->nVersion != U_ENHMETA_VERSION)
        problem("the header's version is " + std::to_string(header->nVersion));
    if (header->nBytes != data.size())
        problem("the header says " + std::to_string(header->nBytes) + " bytes, the file has " +
                std::to_string(data.size()));
    if (header->nRecords != out.offsets.size())
        problem("the header says " + std::to_string(header->nRecords) + " records, the file has " +
                std::to_string(out.offsets.size()));
    // Handle index 0 is reserved, so a well-formed file counts at least one handle.
    if (header->nHandles == 0)
        problem("the header's handle count leaves out the reserved handle 0");
    return out;
}

} // namespace meta::test
