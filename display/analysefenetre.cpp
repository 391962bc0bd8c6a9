/*
 * Adds opening data files, reference traces and the "Analyse" menu to the main window, and sends
 * the engine's analysis results to a permanent status-bar label. CreeAnalyse points the plot at
 * the engine's reference and analysis lists and turns the engine's change signals into redraws.
 * PrepareMenuAnalyse rebuilds the menu on each drop-down from the channel count, sample count and
 * run state. Its entries either call the engine directly or set saisie_, after which ClicAnalyse
 * takes one or two plot clicks as abscissas. A file read by LitFichierDonnees shows its first
 * page; its later pages become references.
 */
#include "display/cinetiquemain.h"

#include "base/dialogues.h"
#include "base/utilitaires.h"
#include "dialogs/pagedlg.h"
#include "exchange/lecture.h"
#include "instruments/appareil.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
// Each description is followed by its patterns, separated by '|'. The same filter serves both
// opening data and adding a reference.
const QString filtreDonnees = QStringLiteral(
    "Données (*.kw3 *.txt *.csv)|*.kw3;*.txt;*.csv|Kalvento (*.kw3)|*.kw3|Tableur ASCII "
    "(*.txt)|*.txt|Tableur CSV (*.csv)|*.csv");

// A data file that exists: any other argument only waits on the clipboard, as it always did.
bool estFichierDonnees(const QString& chemin) {
    const QFileInfo info(chemin);
    // The suffix is lowercased, so "MESURE.CSV" matches. QFileInfo::suffix takes only the last
    // part, so "a.tar.csv" gives "csv".
    const QString e = info.suffix().toLower();
    // isFile rules out directories and paths that do not exist, so such arguments are left to the
    // other handlers.
    return info.isFile() &&
           (e == QLatin1String("kw3") || e == QLatin1String("txt") || e == QLatin1String("csv"));
}
} // namespace

void TCinetiqueMain::CreeAnalyse() {
    // The plot reads the engine's lists through these pointers, so it always draws them as they
    // are now. acq_ is declared before graphe and therefore outlives it.
    graphe.references = &acq_->references;
    graphe.analyses = &acq_->analyses;

    OuvreDonneesItem = new QAction(QStringLiteral("Ouvrir des données…"), this);
    // Placed before the menu's first action, so it tops the file menu. On an empty menu, value(0)
    // is null and the action is appended.
    MenuFichier->insertAction(MenuFichier->actions().value(0), OuvreDonneesItem);
    connect(OuvreDonneesItem, &QAction::triggered, this, &TCinetiqueMain::OuvreDonneesItemClick);
    // Checked again each time the menu opens: opening data is refused while a run is in progress.
    connect(MenuFichier, &QMenu::aboutToShow, this,
            [this] { OuvreDonneesItem->setEnabled(acq_->EtatAcq != eaEnCours); });

    AnalyseBtn = new QToolButton(ToolBar2);
    AnalyseBtn->setText(QStringLiteral("Analyse"));
    AnalyseBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    AnalyseBtn->setAutoRaise(true);
    // Goes before ToolBar2's fourth action. With fewer actions, value(3) is null and the button
    // goes at the end.
    ToolBar2->insertWidget(ToolBar2->actions().value(3), AnalyseBtn);
    MenuAnalyse = new QMenu(this);
    AnalyseBtn->setMenu(MenuAnalyse);
    // A click opens the menu at once, so aboutToShow fires on every press and the menu is always
    // rebuilt.
    AnalyseBtn->setPopupMode(QToolButton::InstantPopup);
    connect(MenuAnalyse, &QMenu::aboutToShow, this, &TCinetiqueMain::PrepareMenuAnalyse);

    StatusAnalyse = new QLabel(this);
    statusBar()->addPermanentWidget(StatusAnalyse);
    TAcquisition* a = acq_.get();
    connect(a, &TAcquisition::resultatAnalyse, StatusAnalyse, &QLabel::setText);
    connect(a, &TAcquisition::analysesChangees, this, [this] {
        // The constants of the page may hold the equivalence now.
        if (PageDlg_) PageDlg_->Recharge();
        // The last result text stays until the list is emptied.
        if (acq_->analyses.isEmpty()) StatusAnalyse->clear();
        RedessineOscillo();
    });
    connect(a, &TAcquisition::referencesChangees, this, &TCinetiqueMain::RedessineOscillo);
}

// Rebuilt each time it drops down: the channels and references change.
void TCinetiqueMain::PrepareMenuAnalyse() {
    // clear deletes the entries the menu owns, along with the lambdas connected to them, so
    // nothing from the previous build survives.
    MenuAnalyse->clear();
    TAcquisition& a = *acq_;
    // Entries gated on this need at least two samples and no run in progress.
    const bool donnees = a.graphe.NbrePoints > 1 && a.EtatAcq != eaEnCours;
    // Keeps the choice valid after channels were removed. With NbreVoies 2 and voieAnalyse_ 3 the
    // choice becomes 1. With no channel the range is [0, 0].
    voieAnalyse_ = std::clamp(voieAnalyse_, 0, std::max(a.graphe.NbreVoies - 1, 0));
    // Adds an entry, enables or greys it, connects its trigger to f with the window as context,
    // and returns the action for further set-up.
    const auto action = [&](const QString& texte, bool actif, auto&& f) {
        QAction* x = MenuAnalyse->addAction(texte);
        x->setEnabled(actif);
        connect(x, &QAction::triggered, this, f);
        return x;
    };
    // With one channel there is nothing to choose; the clamp has already set voieAnalyse_ to 0.
    if (a.graphe.NbreVoies > 1) {
        QMenu* voies = MenuAnalyse->addMenu(QStringLiteral("Voie analysée"));
        // An action group is exclusive by default, so checking one channel unchecks the others.
        auto* groupe = new QActionGroup(voies);
        for (int v = 0; v < a.graphe.NbreVoies; ++v) {
            const Tappareil* app = a.AppareilAcq[v];
            // A channel without an instrument is named by its 1-based number.
            QAction* x = voies->addAction(app ? app->SymboleGrandeur : QString::number(v + 1));
            x->setCheckable(true);
            x->setChecked(v == voieAnalyse_);
            groupe->addAction(x);
            connect(x, &QAction::triggered, this, [this, v] { voieAnalyse_ = v; });
        }
    }
    action(QStringLiteral("Point d'équivalence"), donnees,
           [this] { acq_->AnalyseEquivalence(voieAnalyse_); });
    // The derivative takes a channel of its own, so it is greyed once MaxVoies channels exist.
    action(QStringLiteral("Dérivée"), donnees && a.graphe.NbreVoies < TAcquisition::MaxVoies,
           [this] { acq_->AjouteDerivee(voieAnalyse_); });
    // The lambda reads mondeX when it is clicked, so it uses the range visible at that moment.
    action(QStringLiteral("Droite sur la zone visible"), donnees,
           [this] { acq_->AjouteDroite(voieAnalyse_, graphe.mondeX.mini, graphe.mondeX.maxi); });
    action(QStringLiteral("Droite entre deux positions"), donnees, [this] {
        saisie_ = ssDroite1;
        StatusAnalyse->setText(QStringLiteral("Cliquez la première position sur le graphe"));
    });
    action(QStringLiteral("Tangente au curseur"), donnees, [this] {
        saisie_ = ssTangente;
        StatusAnalyse->setText(QStringLiteral("Cliquez la position de la tangente"));
    });
    action(QStringLiteral("Copier les résultats"), !a.analyses.isEmpty(), [this] {
        QStringList textes;
        for (const TTraceAnalyse& t : acq_->analyses)
            textes << t.texte;
        if (QClipboard* presse = QGuiApplication::clipboard())
            presse->setText(textes.join(QLatin1Char('\n')));
    });
    action(QStringLiteral("Effacer les résultats"), !a.analyses.isEmpty(),
           [this] { acq_->EffaceAnalyses(); });
    MenuAnalyse->addSeparator();
    // Unlike the analyses, this needs only one sample and does not depend on the run state.
    action(QStringLiteral("Garder comme référence"), a.graphe.NbrePoints > 0,
           [this] { acq_->GardeReference(); });
    action(QStringLiteral("Ajouter un fichier comme référence…"), true,
           [this] { AjouteReferenceFichier(); });
    QAction* enPages = action(QStringLiteral("Enregistrer les références en pages (kw3)"), true,
                              [this](bool oui) { acq_->referencesEnPages = oui; });
    enPages->setCheckable(true);
    enPages->setChecked(a.referencesEnPages);
    for (int k = 0; k < a.references.size(); ++k) {
        QMenu* m =
            MenuAnalyse->addMenu(QStringLiteral("Référence « %1 »").arg(a.references[k].nom));
        QAction* montre = m->addAction(QStringLiteral("Affichée"));
        montre->setCheckable(true);
        montre->setChecked(a.references[k].visible);
        // Connected after setChecked, so setting the initial state does not call MontreReference.
        connect(montre, &QAction::toggled, this,
                [this, k](bool oui) { acq_->MontreReference(k, oui); });
        connect(m->addAction(QStringLiteral("Retirer")), &QAction::triggered, this,
                [this, k] { acq_->RetireReference(k); });
    }
}

void TCinetiqueMain::OuvreDonneesItemClick() {
    const QString chemin =
        dialogues().choisitFichier(false, QStringLiteral("Ouvrir des données"), filtreDonnees,
                                   QStringLiteral("kw3"), acq_->NomFichierData);
    // An empty path means the dialog was cancelled.
    if (!chemin.isEmpty()) OuvreFichierDonnees(chemin);
}

bool TCinetiqueMain::OuvreFichierDonnees(const QString& chemin) {
    const TFichierLu f = LitFichierDonnees(chemin);
    if (!f.erreur.isEmpty()) {
        dialogues().erreur(f.erreur);
        return false;
    }
    // If the engine refuses the page, no name, reference or title changes.
    if (!acq_->OuvreDonnees(f.pages.first())) return false;
    acq_->NomFichierData = chemin;
    // The other pages of the file are kept beside the first one.
    const QString nom = QFileInfo(chemin).completeBaseName();
    // Later pages are named from the file's base name. "titrage.kw3" with 3 pages gives references
    // "titrage p2" and "titrage p3".
    for (int k = 1; k < f.pages.size(); ++k)
        acq_->AjouteReference(f.pages[k], nom + QStringLiteral(" p%1").arg(k + 1));
    if (PageDlg_) PageDlg_->Recharge();
    setWindowFilePath(chemin);
    StatusAnalyse->setText(QFileInfo(chemin).fileName());
    RedessineOscillo();
    return true;
}

void TCinetiqueMain::AjouteReferenceFichier() {
    const QString chemin = dialogues().choisitFichier(
        false, QStringLiteral("Ajouter une référence"), filtreDonnees, QStringLiteral("kw3"), {});
    if (chemin.isEmpty()) return;
    const TFichierLu f = LitFichierDonnees(chemin);
    if (!f.erreur.isEmpty()) {
        dialogues().erreur(f.erreur);
        return;
    }
    const QString nom = QFileInfo(chemin).completeBaseName();
    // A single page takes the bare base name. Several pages are all suffixed, starting at " p1".
    for (int k = 0; k < f.pages.size(); ++k)
        acq_->AjouteReference(f.pages[k],
                              f.pages.size() > 1 ? nom + QStringLiteral(" p%1").arg(k + 1) : nom);
}

bool TCinetiqueMain::ClicAnalyse(int X, int Y) {
    // False lets the plot handle the click normally.
    if (saisie_ == ssAucune) return false;
    double x = NaN, y = NaN;
    graphe.MondeXY(X, Y, voieAnalyse_, x, y);
    // A click that converts to NaN is swallowed and the mode stays, so the user can click again.
    if (estNaN(x)) return true;
    switch (saisie_) {
    case ssDroite1:
        xSaisi_ = x;
        saisie_ = ssDroite2;
        StatusAnalyse->setText(QStringLiteral("Cliquez la seconde position sur le graphe"));
        return true;
    case ssDroite2:
        // The mode ends before the engine call, so a refused line also ends it.
        saisie_ = ssAucune;
        if (!acq_->AjouteDroite(voieAnalyse_, xSaisi_, x))
            StatusAnalyse->setText(QStringLiteral("Moins de deux points entre ces positions"));
        return true;
    case ssTangente:
        saisie_ = ssAucune;
        acq_->AjouteTangente(voieAnalyse_, x);
        return true;
    // This case has already returned above; it is listed so the switch covers every value.
    case ssAucune:
        break;
    }
    return false;
}

bool TCinetiqueMain::OuvreArgumentDonnees(const QString& argument) {
    if (!estFichierDonnees(argument)) return false;
    // Once no box is open, as a set-up from outside waits.
    if (acq_->occupe()) {
        // Polls every 250 ms until the engine is no longer busy. The argument is captured by value
        // for each retry.
        QTimer::singleShot(250, this, [this, argument] { OuvreArgumentDonnees(argument); });
        return true;
    }
    OuvreFichierDonnees(argument);
    return true;
}
