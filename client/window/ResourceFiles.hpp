#pragma once
// The two files the window writes from its resources at start-up and deletes
// when it closes: the busy animation and the skin.

#include <QString>

namespace client {

inline constexpr auto kBusyResource = u"LOGWITGIF";
inline constexpr auto kSkinResource = u"MAC";
inline constexpr auto kBusyFileName = u"mochuan1.dll";
inline constexpr auto kSkinFileName = u"mochuan2.dll";

/// Writes the bytes of the resource resourceName (":/LOGWITGIF") unchanged to
/// folder/fileName, replacing a file left there by an earlier run. The file is
/// created afresh (never written through a link that stands in its place).
/// Returns false when the resource is missing or the file cannot be written.
bool ExtractResourceFile(const QString& resourceName, const QString& folder, const QString& fileName);

/// Deletes folder/fileName when it exists.
void deleteResourceFile(const QString& folder, const QString& fileName);

/// Where the window keeps its resource files: the program's folder when this
/// user may write there, otherwise the per-user work folder.
QString resourceFolder();

} // namespace client
