/*
 * Builds the main window and turns the acquisition engine's signals into display updates. The
 * constructor creates the controls, maps the channel panels by their "Tag" property, then connects
 * the engine before reading the settings. Frequent reports (values, stabilities, cursors,
 * durations, samples, continuous-file status) only set pending state. PrevoitAffichage paints that
 * state at once, then at most every cadenceAffichageMs, through a single-shot timer that rearms
 * while AfficheEnAttente still finds something to show. MiseEnPlace resets the panels and the grid
 * after each set-up. MajCommandes sets the buttons from the engine's TCommandes.
 */
#include "display/cinetiquemain.h"

#include "base/horloge.h"
#include "base/sons.h"
#include "base/utilitaires.h"
#include "burette/buretters232.h"
#include "classe/modeleclasse.h"
#include "classe/publication.h"
#include "dialogs/aide.h"
#include "dialogs/ecran.h"
#include "dialogs/pagedlg.h"
#include "dialogs/setrs232rg.h"
#include "display/envoikalvento.h"
#include "display/fenetreclasse.h"
#include "display/modelegrille.h"
#include "display/oscillo.h"
#include "display/polices.h"
#include "instruments/appareil.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {
// What a newcomer does first; the demonstration when no serial port exists.
QString TexteGuide(bool portExiste) {
    QString texte = QStringLiteral(
        "Pour commencer : « Ajouter appareil » pour choisir l'appareil branché et son port, "
        "ou « Fichier » → « Charge configuration » pour ouvrir un montage enregistré (.tm2).");
    if (!portExiste)
        texte += QStringLiteral("\n\nAucun port série n'est branché : branchez l'appareil (ou "
                                "son adaptateur USB), ou essayez la démonstration avec des "
                                "appareils simulés (telmira-simulateur, voir « man telmira »).");
    return texte;
}

// Only the WindowText role changes. It colours a label's text or a group box's title.
void couleur(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}
} // namespace

// graphe's initializer reads acq_, which works because acq_ is declared first and is therefore
// already built.
TCinetiqueMain::TCinetiqueMain(QWidget* parent)
    : QMainWindow(parent), acq_(std::make_unique<TAcquisition>()), graphe(acq_->graphe) {
    // Before any control asks for a font by name.
    InstallePolices();
    CreeControles();
    // Must follow CreeControles: it inserts into MenuFichier and ToolBar2.
    CreeAnalyse();
    // The "Aide" button shows only when the help topics are there.
    const bool avecAide = aideDisponible();
    // A widget placed in a tool bar is hidden through its action, not through the widget itself.
    for (QAction* a : ToolBar2->actions())
        if (ToolBar2->widgetForAction(a) == AideBtn) a->setVisible(avecAide);
    DeltaLabel->setText(QStringLiteral("δt(s)"));
    // Only boxes tagged 0 .. MaxVoies - 1 are taken. Channels without a box stay null, and later
    // code checks for that.
    for (QGroupBox* cadre : PanelVoies->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        bool ok = false;
        const int tag = cadre->property("Tag").toInt(&ok);
        if (!ok || tag < 0 || tag >= Tgraphe::MaxVoies) continue;
        groupBoxs[tag] = cadre;
        labels[tag] = cadre->findChild<QLabel*>();
        speedButtons[tag] = cadre->findChild<QToolButton*>();
    }
    graphe.LimiteFenetre = Oscillo->rect();
    DispositionVoies();
    ConnecteCommandes();
    ConnecteMoteur();
    ConnecteFichiers();
    ConnecteDialogues();
    // The callback builds the text when a transfer happens, not now.
    FormDDE = CreeFormDDE([this] { return acq_->TexteDonnees(); });
    acq_->EnvoieDonneesKalvento = [this] { EnvoiFinGetdata(); };
    MajBoutonAnalyse();
    LitReglages();
    AdapteEcran(this);
    AfficheModeAcq();
    MajCommandes();
    // Runs after LitReglages, so the mode display and buttons reflect the restored settings.
    acq_->MajBaseDeTemps();
}

TCinetiqueMain::~TCinetiqueMain() {
    // Hiding the children while the window dies moves the focus and fires their
    // signals (editingFinished...): none may reach a half-destroyed window.
    for (QObject* enfant : findChildren<QObject*>())
        enfant->disconnect(this);
    // acq_ is destroyed with the members after this body, so its signals must not reach this
    // window's slots.
    acq_->disconnect(this);
}

void TCinetiqueMain::ConnecteMoteur() {
    TAcquisition* a = acq_.get();
    // A set-up from outside waits while a box of the window is open.
    a->DialogueOuvert = [] { return QApplication::activeModalWidget() != nullptr; };
    a->JoueSon = [](int code) { JoueSon(code); };
    connect(a, &TAcquisition::etatChange, this, &TCinetiqueMain::MajCommandes);
    // A continuous run that ends shows its store at once.
    connect(a, &TAcquisition::etatChange, this, [this] {
        // Shows the final store at once, instead of waiting up to five seconds for the timer.
        if (acq_->EtatAcq != eaEnCours && defilementContinu_->isActive()) {
            defilementContinu_->stop();
            RattrapeGrille();
        }
    });
    connect(a, &TAcquisition::miseEnPlace, this, &TCinetiqueMain::MiseEnPlace);
    connect(a, &TAcquisition::valeurVoie, this, &TCinetiqueMain::AfficheValeur);
    connect(a, &TAcquisition::stabiliteVoie, this, &TCinetiqueMain::AfficheStabilite);
    connect(a, &TAcquisition::echantillonAjoute, this, &TCinetiqueMain::AfficheEchantillon);
    defilementContinu_ = new QTimer(this);
    // It is not restarted while active, so the grid catches up at most once every 5 s during a
    // run.
    defilementContinu_->setSingleShot(true);
    defilementContinu_->setInterval(5000);
    connect(defilementContinu_, &QTimer::timeout, this, &TCinetiqueMain::RattrapeGrille);
    connect(a, &TAcquisition::echantillonsRemplaces, this, [this](int depuis) {
        // A continuous run's store moving up: the grid and the plot follow every few seconds.
        if (acq_->GlissementContinu(depuis)) {
            if (!defilementContinu_->isActive()) defilementContinu_->start();
            return;
        }
        // Anything other than a continuous shift redraws right away from the first changed sample.
        AfficheDepuis(depuis);
    });
    connect(a, &TAcquisition::continuChange, this, [this] {
        // The text itself is throttled to once a second in AfficheEnAttente.
        continuEnAttente_ = true;
        PrevoitAffichage();
    });
    connect(a, &TAcquisition::problemeChange, LabelPb, &QLabel::setText);
    connect(a, &TAcquisition::problemeChange, this, &TCinetiqueMain::MontreVoiesMuettes);
    connect(a, &TAcquisition::dureeChange, this, [this](const QString& texte) {
        dureeEnAttente_ = texte;
        // A paced run shows the duration at the display's pace. Otherwise it shows at once, and
        // exchange empties the pending value so the timer does not show it again.
        if (CadenceRapide())
            PrevoitAffichage();
        else
            PanelDuree->setText(*std::exchange(dureeEnAttente_, std::nullopt));
    });
    // During a titration the status bar tells what the burette waits for, and the duration
    // panel follows each addition as it is delivered.
    connect(a, &TAcquisition::etatDosageChange, StatusClavier, &QLabel::setText);
    connect(&a->burette(), &TburetteRS232::progressionVerse, this,
            [this](double verse, double cible) {
                const TburetteRS232& b = acq_->burette();
                // Reads as "symbol=delivered → target unit", updated as each addition progresses.
                PanelDuree->setText(b.SymboleGrandeur + QLatin1Char('=') + FormatCourt(verse) +
                                    QStringLiteral(" → ") + FormatCourt(cible) + QLatin1Char(' ') +
                                    b.UniteGrandeur);
            });
    connect(a, &TAcquisition::baseDeTempsChange, this, &TCinetiqueMain::AfficheBaseDeTemps);
    connect(a, &TAcquisition::curseursAPlacer, this, &TCinetiqueMain::PlaceCurseurs);
    connect(a, &TAcquisition::redessine, this, &TCinetiqueMain::RedessineOscillo);
    connect(a, &TAcquisition::repereAjoute, this, [this](int i) {
        // An index outside the list is ignored.
        if (i >= 0 && i < graphe.ListeRepere.size()) graphe.TraceRepere(graphe.ListeRepere[i]);
    });
    connect(a, &TAcquisition::termineeSeule, this, [this](const QString& texte) {
        finAnnoncee_ = texte;
        StatusClavier->setText(texte);
        ShowHint(QString());
    });
    connect(a, &TAcquisition::etatEntre, this, [this](TEtatAcquisition etat) {
        // Any state other than a finished run withdraws the end announcement.
        if (etat != eaTerminee && !finAnnoncee_.isEmpty()) {
            finAnnoncee_.clear();
            ShowHint(QString());
        }
        if (etat != eaClavier) return;
        ClavierEdit->clear();
        ClavierEdit->setFocus();
    });
    connect(a, &TAcquisition::clavierTraite, this, [this](bool pris) {
        // Rejected text stays in the box so it can be corrected.
        if (pris) ClavierEdit->clear();
        ClavierEdit->setFocus();
    });
}

bool TCinetiqueMain::event(QEvent* e) {
    // Status tips go to ShowHint, then the base class still handles the event.
    if (e->type() == QEvent::StatusTip) ShowHint(static_cast<QStatusTipEvent*>(e)->tip());
    return QMainWindow::event(e);
}

void TCinetiqueMain::ArgumentRecu(const QString& argument) {
    // After an accepted close, nothing handed over reopens or loads anything.
    if (fermee_) return;
    // As a second start always did: the argument waits on the clipboard; the running copy
    // also keeps it for the set-up loader.
    if (QClipboard* presse = QGuiApplication::clipboard()) presse->setText(argument);
    argumentTransmis = argument;
    Q_EMIT argumentTransmisChange(argument);
    ChargeArgument(argument);
}

void TCinetiqueMain::MajCommandes() {
    if (LabelGuide) {
        const bool vide = graphe.NbreVoies == 0;
        // The ports are probed after the first paint, which they must not delay.
        if (vide && LabelGuide->text().isEmpty())
            QTimer::singleShot(0, LabelGuide, [this] {
                if (graphe.NbreVoies == 0)
                    LabelGuide->setText(TexteGuide(!PortsExistants().isEmpty()));
            });
        LabelGuide->setVisible(vide);
        // Clearing the guide makes the next empty state probe the ports afresh.
        if (!vide) LabelGuide->clear();
    }
    const TCommandes c = acq_->commandes();
    EnregistreBtn->setEnabled(c.Acquerir);
    RepereBtn->setEnabled(c.Repere);
    UndoBtn->setEnabled(c.Defaire);
    StopBtn->setEnabled(c.Stop);
    ResetBtn->setEnabled(c.RaZ);
    EnregistreNouveauFichierItem->setEnabled(c.Fichier);
    KalventoSaveBtn->setEnabled(c.Fichier);
    CopyBtn->setEnabled(c.Fichier);
    PleinEcranBtn->setEnabled(c.Multimetre);
    PanelTemps->setVisible(c.PanelTemps);
    const bool multimetre = PleinEcranBtn->isChecked();
    // The full-screen multimeter view hides the keyboard box.
    ClavierGB->setVisible(c.Clavier && !multimetre);
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == BuretteBtn) a->setVisible(c.Dosage);
    if (acq_->EtatAcq == eaClavier) {
        const Tmonde& X = graphe.mondeX;
        // In keyboard mode, the title names the quantity and unit being typed.
        ClavierGB->setTitle(QStringLiteral("Clavier=") + X.Nom + QLatin1Char('/') + X.Unite);
    }
}

void TCinetiqueMain::MiseEnPlace() {
    const int nbre = graphe.NbreVoies;
    // Goes over every panel, so panels beyond the new channel count are hidden.
    for (int v = 0; v < Tgraphe::MaxVoies; ++v) {
        QGroupBox* cadre = groupBoxs[v];
        if (!cadre) continue;
        const Tappareil* A = v < nbre ? acq_->AppareilAcq[v] : nullptr;
        cadre->setVisible(A != nullptr);
        if (!A) continue;
        speedButtons[v]->show();
        speedButtons[v]->setCheckable(true);
        speedButtons[v]->setChecked(false);
        speedButtons[v]->setToolTip(QStringLiteral("Données non stables"));
        couleur(labels[v], CouleurVoie(v));
        couleur(cadre, CouleurVoie(v));
        cadre->setTitle(A->NomAppareil);
        labels[v]->clear();
        // Pending state from the previous set-up is dropped. heureValeur_ 0 makes a silent channel
        // show "muet" without a time.
        heureValeur_[std::size_t(v)] = 0;
        muettesMontrees_[std::size_t(v)] = false;
        valeursEnAttente_[std::size_t(v)] = false;
        stabilitesEnAttente_[std::size_t(v)] = -1;
    }
    StatusClavier->setText(acq_->ModeAcq == maClavier
                               ? QStringLiteral("Pour enregistrer la valeur entrée au clavier, "
                                                "valider par la touche entrée")
                               : QString());
    AfficheModeAcq();
    {
        // Stops a raised minimum, which can change the value, from triggering DeltatSEChange.
        const QSignalBlocker bloque(DeltatSE);
        DeltatSE->setMinimum(acq_->DeltatMin);
    }
    modeleGrille->Vide();
    modeleGrille->Lignes(16);
    PrepareGrille();
    if (PleinEcranBtn->isChecked()) DispositionVoies();
    MajCommandes();
    RedessineOscillo();
}

void TCinetiqueMain::AfficheValeur(int v) {
    if (v < 0 || v >= Tgraphe::MaxVoies) return;
    valeursEnAttente_[std::size_t(v)] = true;
    PrevoitAffichage();
}

void TCinetiqueMain::PrevoitAffichage() {
    // The timer is created on first use.
    if (!cadenceAffichage_) {
        cadenceAffichage_ = new QTimer(this);
        cadenceAffichage_->setSingleShot(true);
        cadenceAffichage_->setInterval(cadenceAffichageMs);
        // Nothing shown at the end of a pause: the timer rests until the next change.
        connect(cadenceAffichage_, &QTimer::timeout, this, [this] {
            // Rearms only while something was shown. Values arriving every 50 ms are painted at 0,
            // 200, 400 ms, and so on. After they stop, one last paint happens, then the timer
            // rests.
            if (AfficheEnAttente()) cadenceAffichage_->start();
        });
    }
    // While the timer runs, the pending flags wait for its timeout.
    if (cadenceAffichage_->isActive()) return;
    AfficheEnAttente();
    cadenceAffichage_->start();
}

void TCinetiqueMain::MontreVoiesMuettes() {
    for (int v = 0; v < std::min(graphe.NbreVoies, int(Tgraphe::MaxVoies)); ++v) {
        const auto k = std::size_t(v);
        const Tappareil* A = acq_->AppareilAcq[v];
        // Each silence is shown only once, until a real value clears muettesMontrees_.
        if (!A || !labels[v] || !acq_->muette(v) || muettesMontrees_[k]) continue;
        // A silent channel shows greyed, with the time of its last value, not a stale value
        // in full colour.
        muettesMontrees_[k] = true;
        couleur(labels[v], Qt::gray);
        // The time is the fractional part of heureValeur_ taken as a share of a day. 45000.75
        // gives 0.75 × 86 400 000 ms, which is 18:00:00.
        const QString depuis =
            heureValeur_[k] > 0
                ? QStringLiteral("muet, dernière valeur à %1")
                      .arg(QTime(0, 0)
                               .addMSecs(int(std::lround(
                                   (heureValeur_[k] - std::floor(heureValeur_[k])) * 86400000.0)))
                               .toString(QStringLiteral("HH:mm:ss")))
                : QStringLiteral("muet");
        // Keeps only the value line, so a previous "muet" line is replaced, not stacked.
        const QString texte = labels[v]->text().section(QLatin1Char('\n'), 0, 0);
        labels[v]->setText(texte + QLatin1Char('\n') + depuis);
    }
}

bool TCinetiqueMain::AfficheEnAttente() {
    bool montre = false;
    for (int v = 0; v < Tgraphe::MaxVoies; ++v) {
        const auto k = std::size_t(v);
        if (stabilitesEnAttente_[k] >= 0) {
            // exchange passes the stability on and resets it to -1, meaning nothing waits.
            MontreStabilite(v, std::exchange(stabilitesEnAttente_[k], -1));
            montre = true;
        }
        if (!std::exchange(valeursEnAttente_[k], false)) continue;
        montre = true;
        const Tappareil* A = v < graphe.NbreVoies ? acq_->AppareilAcq[v] : nullptr;
        // A silent channel whose value is still NaN keeps its grey "muet" text.
        if (!A || !labels[v] || (muettesMontrees_[k] && estNaN(A->ValeurCourante))) continue;
        // The panel speaks the grid's and the axis's unit, whatever the value's size.
        labels[v]->setText(estNaN(A->ValeurCourante) ? A->SymboleGrandeur + QStringLiteral("=?")
                                                     : A->SymboleGrandeur + QLatin1Char('=') +
                                                           A->FormatAffiche(A->ValeurCourante) +
                                                           QLatin1Char(' ') + A->UniteGrandeur);
        // Only a real value updates the time shown later for a silent channel.
        if (!estNaN(A->ValeurCourante)) heureValeur_[k] = heureDuJour();
        if (muettesMontrees_[k]) {
            muettesMontrees_[k] = false;
            couleur(labels[v], CouleurVoie(v));
        }
    }
    if (nouveauxEchantillons_ > 0) {
        montre = true;
        MontreNouveauxEchantillons();
    }
    if (dureeEnAttente_) {
        montre = true;
        PanelDuree->setText(*std::exchange(dureeEnAttente_, std::nullopt));
    }
    if (continuEnAttente_) {
        montre = true;
        // A new text lays the status bar out again: once a second is enough to follow a file.
        if (!continuMontre_.isValid() || continuMontre_.hasExpired(1000)) {
            continuEnAttente_ = false;
            continuMontre_.start();
            const QString texte = acq_->TexteContinu();
            if (StatusContinu->text() != texte) StatusContinu->setText(texte);
        }
    }
    if (std::exchange(curseursEnAttente_, false)) {
        montre = true;
        // Traced once at the old positions and once again after they are moved to the current
        // values.
        graphe.TraceCurseurs();
        graphe.mondeX.PosCurseur = graphe.mondeX.PosWindow(acq_->AbscisseCurseur());
        for (int v = 0; v < graphe.NbreVoies; ++v)
            if (const Tappareil* A = acq_->AppareilAcq[v])
                graphe.mondeY[v].PosCurseur = graphe.mondeY[v].PosWindow(A->ValeurCourante);
        graphe.TraceCurseurs();
    }
    return montre;
}

void TCinetiqueMain::AfficheStabilite(int v, bool stable) {
    if (v < 0 || v >= Tgraphe::MaxVoies) return;
    stabilitesEnAttente_[std::size_t(v)] = stable ? 1 : 0;
    PrevoitAffichage();
}

void TCinetiqueMain::MontreStabilite(int v, bool stable) {
    QToolButton* b = speedButtons[v];
    if (!b || b->isHidden()) return;
    b->setCheckable(true);
    b->setChecked(stable);
    const QString bulle =
        stable ? QStringLiteral("Données stables") : QStringLiteral("Données non stables");
    if (b->toolTip() != bulle) b->setToolTip(bulle);
}

bool TCinetiqueMain::CadenceRapide() const {
    return acq_->ModeAcq == maTemps || acq_->ModeAcq == maAppareilMaitre;
}

void TCinetiqueMain::AfficheEchantillon(int i) {
    // The sample is the store's last; the ones before it still waiting are shown with it.
    nouveauxEchantillons_ = std::max(nouveauxEchantillons_ + 1, graphe.NbrePoints - i);
    // A sample the user asked for shows at once; a paced run's at the display's pace.
    if (CadenceRapide())
        PrevoitAffichage();
    else
        MontreNouveauxEchantillons();
}

void TCinetiqueMain::MontreNouveauxEchantillons() {
    const int n = graphe.NbrePoints;
    // Capped at the store's size in case it shrank meanwhile.
    const int nouveaux = std::min(std::exchange(nouveauxEchantillons_, 0), n);
    for (int i = n - nouveaux; i < n; ++i)
        for (int v = 0; v < graphe.NbreVoies; ++v)
            graphe.TracePoint(v, i);
    if (modeleGrille->Montre(n - nouveaux) && acq_->ModeAcq != maClavier) {
        const int lignes = modeleGrille->echantillons();
        // Scrolls so the newest rows show. With 40 sample rows, row 38 goes to the top; with 16 or
        // fewer, row 2.
        DefileGrille(lignes <= 16 ? 2 : lignes - 2);
    }
    MajCommandes();
}

void TCinetiqueMain::RattrapeGrille() {
    // New samples are drawn first, then the grid is realigned with the moved store and the plot
    // redrawn.
    MontreNouveauxEchantillons();
    modeleGrille->Recale();
    RedessineOscillo();
}

void TCinetiqueMain::AfficheDepuis(int i) {
    const int n = graphe.NbrePoints;
    // What waited from there on is shown now.
    if (i <= n - nouveauxEchantillons_) nouveauxEchantillons_ = 0;
    modeleGrille->Recale();
    modeleGrille->Montre(i);
    // An empty store gets 16 blank rows again, scrolled to the start.
    if (n == 0) {
        modeleGrille->Lignes(16);
        DefileGrille(2);
    }
    MajCommandes();
    RedessineOscillo();
}

void TCinetiqueMain::PrepareGrille() {
    const int nbre = graphe.NbreVoies;
    // Column 0 is the abscissa; then one column per channel, blank when a channel has no
    // instrument.
    QStringList noms{graphe.mondeX.Nom};
    QStringList unites{graphe.mondeX.Unite};
    for (int v = 0; v < nbre; ++v) {
        const Tappareil* A = acq_->AppareilAcq[v];
        noms << (A ? A->SymboleGrandeur : QString());
        unites << (A ? A->UniteGrandeur : QString());
    }
    modeleGrille->Colonnes(noms, unites);
    // Never wider than its columns; narrower when the user gives the plot more room, or when
    // nine channels would take half the screen.
    const int largeur = (nbre + 1) * Grid->horizontalHeader()->defaultSectionSize() + 16;
    PanelGrid->setMaximumWidth(largeur);
    QList<int> tailles = Separateur->sizes();
    const int total = tailles.value(0) + tailles.value(1);
    // Only when no user split was restored from the settings. With a total of 1600: max(120, 400)
    // = 400, min(416, 400) = 400, so the grid gets 400 and the plot 1200.
    if (!separateurRestaure_ && Separateur->isVisible() && total > 0) {
        tailles[0] = std::min(largeur, std::max(120, total / 4));
        tailles[1] = std::max(0, total - tailles[0]);
        Separateur->setSizes(tailles);
    }
    DefileGrille(2);
}

void TCinetiqueMain::DefileGrille(int ligne) {
    const int lignes = modeleGrille->rowCount();
    // Keeps the row inside the model. An empty model does not scroll.
    ligne = std::clamp(ligne, 0, std::max(lignes - 1, 0));
    if (lignes > 0)
        Grid->scrollTo(Grid->model()->index(ligne, 0), QAbstractItemView::PositionAtTop);
}

void TCinetiqueMain::PlaceCurseurs() {
    curseursEnAttente_ = true;
    PrevoitAffichage();
}
