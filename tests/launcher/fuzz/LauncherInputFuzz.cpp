// Fuzz entry for what the launcher reads from the network: the bytes are taken
// as an announcement page (GBK), as a Last-Modified value, as a redirect's
// Location, as a number and as a release manifest. Besides crashes and
// sanitizer reports, a download address that is not plain http, a redirect
// that leaves the host or http(s), or a number read from anything but its
// digits, is a finding.

#include "launcher/Decimal.hpp"
#include "launcher/Http.hpp"
#include "launcher/Loader.hpp"
#include "launcher/Manifest.hpp"
#include "launcher/RemoteFile.hpp"

#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));

    QStringDecoder gbk("GBK");
    const QString page = gbk.decode(bytes);
    if (const std::optional<QString> folder = launcher::MdlLoader::downloadFolder(page)) {
        const QString address = *folder + QStringLiteral("CLIENT.EXE");
        if (const std::optional<QByteArray> url = launcher::MdlLoader::downloadUrl(address)) {
            const QByteArray host = launcher::MdlLoader::GetHostPart(address).toLatin1();
            if (!url->startsWith("http://" + host + '/') || url->contains(' ') || url->contains('\n')) {
                std::abort();
            }
        }
    }

    if (const auto fields = launcher::MdlLoader::parseLastModified(bytes)) {
        (void)platform::fileTimeFromSystemTime(*fields);
    }

    const QByteArray location = bytes.toByteArray().replace('\0', ' ');
    if (const std::optional<QByteArray> target =
            launcher::redirectTarget("http://example.com/files/CLIENT.EXE", location, "example.com")) {
        if (!target->startsWith("http://example.com") && !target->startsWith("https://example.com")) {
            std::abort();
        }
    }
    if (const std::optional<qint64> value = launcher::parseDecimal(bytes, std::numeric_limits<qint64>::max())) {
        QByteArrayView digits = bytes;
        while (digits.size() > 1 && digits.front() == '0') {
            digits = digits.sliced(1);
        }
        if (digits != QByteArray::number(*value)) {
            std::abort();
        }
    }

    // No key signs anything here, so no manifest may ever be read.
    if (launcher::readManifest(bytes, launcher::PublicKey{})) {
        std::abort();
    }
    return 0;
}
