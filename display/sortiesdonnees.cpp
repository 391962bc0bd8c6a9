// Where the samples go next: the analysis program chosen, the graph as a file or on paper.
#include "display/cinetiquemain.h"

#include "base/dialogues.h"
#include "base/reglages.h"
#include "base/utilitaires.h"
#include "dialogs/pagedlg.h"
#include "dialogs/programmeanalysedlg.h"
#include "display/envoikalvento.h"
#include "display/exportgraphe.h"
#include "exchange/programmeanalyse.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>

namespace {
// The busy cursor while a program starts.
class Sablier {
public:
    // Sets the wait cursor for its lifetime; copying is forbidden so each override is restored
    // exactly once.
    Sablier() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QGuiApplication::restoreOverrideCursor(); }
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
};
} // namespace

void TCinetiqueMain::MajBoutonAnalyse() {
    // The button carries the name of the program chosen in the settings.
    const QString nom = NomChoixAnalyse(LitChoixAnalyse(*ouvreReglages()));
    KalventoSaveBtn->setText(nom);
    KalventoSaveBtn->setToolTip(QStringLiteral("Envoyer les données vers ") + nom);
    KalventoSaveBtn->setStatusTip(KalventoSaveBtn->toolTip());
}

bool TCinetiqueMain::ProgrammeAnalyseItemClick() {
    const auto reglages = ouvreReglages();
    const QList<TProgrammeAnalyse> trouves =
        ProgrammesTrouves(FormDDE ? FormDDE->CheminApplication : TFormDDE::TrouveKalvento());
    TChoixAnalyse choix = LitChoixAnalyse(*reglages);
    // With no choice saved, the first program found is selected in the dialog.
    if (!choix.fait() && !trouves.isEmpty()) choix.id = trouves.constFirst().id;
    TProgrammeAnalyseDlg dlg(trouves, choix, this);
    if (dlg.exec() != QDialog::Accepted) return false;
    EcritChoixAnalyse(*reglages, dlg.choix());
    // Written before the button is updated, so the new choice is what the next reads return.
    reglages->sync();
    MajBoutonAnalyse();
    return true;
}

TProgrammeAnalyse TCinetiqueMain::ProgrammeAnalyse(bool propose) {
    const QString kalvento = FormDDE ? FormDDE->CheminApplication : TFormDDE::TrouveKalvento();
    const TChoixAnalyse choix = LitChoixAnalyse(*ouvreReglages());
    // Without a choice, a Kalvento already running gets the samples, as it always did; so does
    // a Kalvento chosen that runs from where it cannot be found.
    const bool kalventoPossible = !choix.fait() || choix.id == QLatin1String("kalvento");
    if (kalventoPossible && FormDDE && FormDDE->KalventoRepond())
        return {QStringLiteral("kalvento"),
                QStringLiteral("Kalvento"),
                kalvento,
                {},
                TGenreAnalyse::Kalvento};
    TProgrammeAnalyse p = ProgrammeChoisi(choix, ProgrammesTrouves(kalvento));
    // Only an invalid choice with propose set opens the dialog; after it is accepted the choice is
    // read again, and on a cancel the invalid program goes back to the caller.
    if (p.valide() || !propose || !ProgrammeAnalyseItemClick()) return p;
    return ProgrammeChoisi(LitChoixAnalyse(*ouvreReglages()), ProgrammesTrouves(kalvento));
}

void TCinetiqueMain::KalventoSaveBtnClick() {
    ValideSaisies();
    const TProgrammeAnalyse p = ProgrammeAnalyse(true);
    if (!p.valide()) return;
    if (p.genre == TGenreAnalyse::Kalvento) {
        if (!FormDDE) return;
        // The samples count as saved only when the send succeeds, and the page dialog is reloaded
        // either way.
        if (::KalventoSaveBtnClick(*PageDlg(), *FormDDE, acq_->PagePermise)) acq_->dataSaved = true;
        PageDlg()->Recharge();
        return;
    }
    TPageDlg* dlg = PageDlg();
    // The page dialog shows the target program's name while open and returns to its usual look
    // once closed.
    dlg->PrepareAffichage(true, p.nom);
    const bool accepte = dlg->exec() == QDialog::Accepted;
    dlg->PrepareAffichage(false);
    if (!accepte) return;
    const Sablier sablier;
    if (EnvoieVersProgramme(p, acq_->pageDonnees(), dossierDonnees(), acq_->NomConfig))
        acq_->dataSaved = true;
}

void TCinetiqueMain::EnvoiFinGetdata() {
    const TProgrammeAnalyse p = ProgrammeAnalyse(true);
    if (!p.valide()) return;
    if (p.genre == TGenreAnalyse::Kalvento) {
        // At the end of a run the samples go to Kalvento without the page dialog.
        if (FormDDE && FormDDE->EnvoieDonnees(true, false)) acq_->dataSaved = true;
        return;
    }
    const Sablier sablier;
    if (EnvoieVersProgramme(p, acq_->pageDonnees(), dossierDonnees(), acq_->NomConfig))
        acq_->dataSaved = true;
}

TPageGraphe TCinetiqueMain::PageGraphe() const {
    // The page carries the graph's options and points to the references and analyses of the
    // acquisition.
    TPageGraphe page(acq_->pageDonnees(), DateDonnees(), graphe.Police);
    page.quadrillage = graphe.quadrillage;
    page.loupeAuto = graphe.loupeAuto;
    page.references = &acq_->references;
    page.analyses = &acq_->analyses;
    return page;
}

void TCinetiqueMain::ExporteGrapheItemClick() {
    ValideSaisies();
    const QString chemin =
        dialogues().choisitFichier(true, QStringLiteral("Exporter le graphique"), FiltreGraphe(),
                                   QStringLiteral("PDF"), QString());
    if (chemin.isEmpty()) return;
    // An unknown extension fails before any export is tried, and gives the same error as a failed
    // write.
    if (!ExtensionGraphe(chemin) || !PageGraphe().exporte(chemin))
        dialogues().erreur(QStringLiteral("Erreur d'écriture de ") + chemin);
}

void TCinetiqueMain::ImprimeItemClick() {
    ValideSaisies();
    QPrinter imprimante(QPrinter::HighResolution);
    // The landscape orientation is the default offered in the print dialog.
    imprimante.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dlg(&imprimante, this);
    dlg.setWindowTitle(QStringLiteral("Imprimer le graphique"));
    if (dlg.exec() != QDialog::Accepted) return;
    PageGraphe().imprime(imprimante);
}
