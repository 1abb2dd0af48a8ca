#pragma once

namespace vombra {

// Installs the translation of the program's Qt texts, and Qt's own for its dialogs and menus
// (the message box's buttons, the line edit's menu), for the first language of
// MessageLanguages() (dictionary/translation.h) that the program has: the language gettext
// chooses for the rest of the program's texts. Under C, English or a language without a
// translation, nothing is installed and the texts stay as written. Needs the application
// object, and runs before the first window is made.
void InstallTranslations();

}  // namespace vombra
