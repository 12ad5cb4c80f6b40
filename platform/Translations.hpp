#pragma once

// Qt's own texts (file, colour and message dialogs, standard buttons) in the
// language of the program.

namespace platform {

// Installs Qt's translations for the user's locale when it is Chinese
// (Simplified or Traditional), else Simplified Chinese, and makes that locale
// the default. Needs the application object. False when Debian's
// qt6-translations-l10n is not installed; Qt then speaks English.
bool installChineseTranslations();

} // namespace platform
