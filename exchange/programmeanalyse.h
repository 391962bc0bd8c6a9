#pragma once

#include "exchange/donnees.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QSettings;

// What an analysis program receives: Kalvento its clipboard text and macro, a spreadsheet an
// OpenDocument file (Gnumeric its own XML, as it does not read the flat OpenDocument form), a
// plotting program a UTF-8 table.
enum class TGenreAnalyse { Kalvento, Tableur, Gnumeric, Traceur };

// An analysis program the samples can go to.
struct TProgrammeAnalyse {
    // "kalvento", "calc", "gnumeric", "labplot", "defaut" or "commande": the setting's value.
    QString id;
    // As the button, its tooltip and the dialogs name it.
    QString nom;
    // The executable, and its arguments before the file. For "commande", the line the user
    // typed: "%f" stands for the file, which is appended when it does not appear.
    QString programme;
    QStringList arguments;
    TGenreAnalyse genre = TGenreAnalyse::Tableur;

    [[nodiscard]] bool valide() const { return !id.isEmpty(); }
    // The program and its arguments with the file in its place.
    [[nodiscard]] QStringList commandeAvec(const QString& fichier) const;
    [[nodiscard]] QString extension() const;
};

// The analysis programs found on this machine, in the order they are proposed: Kalvento
// (`cheminKalvento`, empty when absent), LibreOffice Calc, Gnumeric, LabPlot, then the desktop's
// default application for spreadsheets when one is registered.
[[nodiscard]] QList<TProgrammeAnalyse> ProgrammesTrouves(const QString& cheminKalvento);
// The program of a command the user typed.
[[nodiscard]] TProgrammeAnalyse ProgrammeCommande(const QString& commande);

// The setting "Analyse/Programme" (an id) and "Analyse/Commande" (the typed command).
struct TChoixAnalyse {
    QString id;
    QString commande;
    [[nodiscard]] bool fait() const { return !id.isEmpty(); }
};
[[nodiscard]] TChoixAnalyse LitChoixAnalyse(const QSettings& reglages);
void EcritChoixAnalyse(QSettings& reglages, const TChoixAnalyse& choix);
// The chosen program's name without looking for it (the button's caption at start): "Kalvento"
// when no choice was made.
[[nodiscard]] QString NomChoixAnalyse(const TChoixAnalyse& choix);
// The program of the choice among those found; with no choice, Kalvento when found. Invalid
// when nothing fits: the first transfer then proposes what was found.
[[nodiscard]] TProgrammeAnalyse ProgrammeChoisi(const TChoixAnalyse& choix,
                                                const QList<TProgrammeAnalyse>& trouves);

// The file handed to a spreadsheet or plotting program: "<date>_<set-up>.<ext>" in `dossier`,
// the date of the program's clock as "aaaa-mm-jj_hh-mm-ss", the set-up's name without its
// folder nor extension ("mesures" when none), characters unfit for a file name replaced.
[[nodiscard]] QString NomFichierAnalyse(const QString& dossier, const QString& nomConfig,
                                        const QString& extension);

// Writes the samples to their file in `dossier` and starts the program on it. True only once
// the program started (the samples then count as saved); otherwise "Erreur d'écriture de …"
// or "Impossible de lancer <nom>" was shown. `fichier` receives the file written.
// `lance` starts a detached program (QProcess::startDetached when unset).
bool EnvoieVersProgramme(const TProgrammeAnalyse& programme, const TPageDonnees& acq,
                         const QString& dossier, const QString& nomConfig,
                         QString* fichier = nullptr,
                         const std::function<bool(const QString&, const QStringList&)>& lance = {});
