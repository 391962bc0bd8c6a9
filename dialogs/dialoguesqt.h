#pragma once

#include "base/dialogues.h"

// Message boxes, questions, input and file boxes of the windowed program.
std::unique_ptr<Dialogues> creeDialoguesQt();

// Qt's own texts (file boxes, standard buttons, edit menus) in French whatever the system's
// language, since the program speaks French only: the Qt translations installed on the system
// (Debian package qt6-translations-l10n). False when they are not found.
bool installeTraductionsQt();
