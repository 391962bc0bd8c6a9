#pragma once

#include <QString>

// The set-up files (*.tm2) open with this program from the desktop: a shared-mime-info type
// "application/x-telmira-config" and a desktop entry whose command is this executable followed
// by the file, which a running copy receives through the single-instance channel.
inline const QString TypeMimeConfig = QStringLiteral("application/x-telmira-config");
// The data files it writes open with it too: the kw3 (a type of its own, declared beside the
// set-up's) and the tables (csv and txt, the desktop's own types).
inline const QString TypesMimeDonnees =
    QStringLiteral("application/x-telmira-kw3;text/csv;text/plain");

// Writes both entries in the user's folders (`dossierDonnees`/mime/packages and
// `dossierDonnees`/applications, the user's data folder when empty) and, when either changed and
// `majBases` holds, refreshes the desktop's caches with update-mime-database and
// update-desktop-database when they exist, without waiting for them. Failures are ignored:
// the program works without the association. True when an entry was written anew.
// When the system's entry exists (`dossierSysteme`, the "share/applications" folder beside the
// executable's when empty) nothing is written, and the user's entries this program wrote
// earlier (from a build tree, say) are removed, so that they do not hide the system's; true
// then when one was removed.
bool EnregistreTypeFichier(const QString& dossierDonnees = {}, bool majBases = true,
                           const QString& dossierSysteme = {});

// The Exec line of the desktop entry for the executable `exe`: quoted as desktop entries
// require, followed by %f.
QString LigneExec(const QString& exe);
