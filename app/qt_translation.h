// Qt's own texts (standard buttons, the file dialog) in the program's
// language: German, as every text of the program is.
#pragma once

class QCoreApplication;

namespace stellpult {

// Installs Qt's translation for the user's locale when that is German (de_AT,
// de_CH, ...), else the German one; false when none was found.
bool LoadQtTranslation(QCoreApplication& application);

}  // namespace stellpult
