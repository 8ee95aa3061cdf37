#pragma once

class QCoreApplication;

// Makes Qt's own texts (standard buttons, the calendar, file and print dialogs) Slovenian:
// the locale becomes sl_SI and Qt's translation qt_sl.qm is installed when it is found.
// Returns false, with a warning, when the translation file is missing.
bool installSlovenianTranslations(QCoreApplication *app);
