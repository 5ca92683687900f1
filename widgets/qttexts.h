#pragma once

class QCoreApplication;

// Qt's own texts in French: shortcuts in menus ("Suppr"), the line edits' context menu
// ("Copier", "Coller"), the file dialogs. Every text a user sees is French, Qt's included.
// Returns false when the translation files are not installed (Qt then speaks English).
bool installFrenchQtTexts(QCoreApplication* application);
