/*
 * Saves and restores the main window's state and decides whether it may close. LitReglages
 * restores the recent instruments, geometry and splitter widths. EcritReglages merges the
 * instruments now on the channels into the recent list and saves it with the trace-file index and
 * geometry. FormClose lets the acquisition refuse first, then saves and releases the ports.
 */
#include "display/cinetiquemain.h"

#include "base/reglages.h"
#include "instruments/appareil.h"

#include <QCloseEvent>
#include <QSplitter>
#include <QToolButton>

// Read from the settings in LitReglages and written back as it stands in EcritReglages.
bool listeAppRecente = true;

void TCinetiqueMain::LitReglages() {
    const TAppareilsRecents recents = LitAppareilsRecents(*ouvreReglages());
    listeAppRecente = recents.listeAppRecente;
    OldAppareilAcq = recents.noms;
    const auto reglages = ouvreReglages();
    restoreGeometry(reglages->value(QStringLiteral("Fenetre/Geometrie")).toByteArray());
    // False when no saved state exists or it cannot be applied.
    separateurRestaure_ = Separateur->restoreState(
        reglages->value(QStringLiteral("Fenetre/Separateur")).toByteArray());
}

void TCinetiqueMain::EcritReglages() {
    QStringList voies;
    // Channels without an instrument add no name.
    for (int v = 0; v < graphe.NbreVoies; ++v)
        if (const Tappareil* app = acq_->AppareilAcq[v]) voies << app->NomAppareil;
    OldAppareilAcq = MajAppareilsRecents(OldAppareilAcq, voies);
    const auto reglages = ouvreReglages();
    EcritAppareilsRecents(*reglages, {listeAppRecente, OldAppareilAcq});
    reglages->setValue(QStringLiteral("FichierTrace/Index"),
                       QString::number(acq_->voiesSerie->indexFichierTrace));
    reglages->setValue(QStringLiteral("Fenetre/Geometrie"), saveGeometry());
    // The widths of the normal view, not of the multimeter view.
    if (!PleinEcranBtn->isChecked())
        reglages->setValue(QStringLiteral("Fenetre/Separateur"), Separateur->saveState());
    reglages->sync();
}

bool TCinetiqueMain::FormClose() {
    if (!acq_->FermetureAcceptee()) return false;
    if (EnregistreTypeFichierALaFermeture) EnregistreTypeFichierALaFermeture();
    // Whatever fails while the settings are written or the ports released, the window goes.
    try {
        EcritReglages();
    } catch (const std::exception&) {
    }
    try {
        acq_->LibereVoies();
    } catch (const std::exception&) {
    }
    return true;
}

void TCinetiqueMain::closeEvent(QCloseEvent* event) {
    // Once a close is accepted, later close events are accepted without asking or saving again.
    if (fermee_ || FormClose()) {
        fermee_ = true;
        event->accept();
    } else {
        event->ignore();
    }
}
