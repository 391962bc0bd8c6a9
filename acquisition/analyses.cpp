/*
 * Lets the engine show a page read from a file in place of a run, keep pages as references, and
 * fit analyses on the current samples. OuvreDonnees puts the run's set-up aside in configMesure_,
 * quiets the channels by stopping the timer and raising generation_ and numeroCycle_, then fills
 * graphe from the page with instrument descriptions owned by descriptions_. ReprendMesure moves
 * the set-up back. The analysis methods read each channel's column up to NbrePoints, append a
 * TTraceAnalyse to analyses and emit analysesChangees and resultatAnalyse. AjouteDerivee first
 * turns a run into opened data so that the new channel gets a description of its own.
 */
#include "acquisition/acquisition.h"

#include "base/dialogues.h"
#include "base/horloge.h"
#include "base/utilitaires.h"
#include "instruments/appareil.h"

#include <QDateTime>
#include <span>

namespace {
// A description with only a symbol and a unit, for columns no instrument measures: the symbol also
// serves as the quantity's and the instrument's name, and Precision is fixed at 7.
std::unique_ptr<Tappareil> Description(const QString& symbole, const QString& unite) {
    auto a = std::make_unique<Tappareil>();
    a->SymboleGrandeur = symbole;
    a->UniteGrandeur = unite;
    a->nomGrandeur = symbole;
    a->NomAppareil = symbole;
    a->Precision = 7;
    return a;
}

// The column of a channel as far as the store is filled.
std::span<const double> Colonne(const Tmonde& m, int n) {
    // The caller keeps n within the column's filled part, NbrePoints.
    return {m.valeur.data(), std::size_t(n)};
}

// NaN stands for "nothing found yet": {NaN, 3, 1} gives mini 1 and maxi 3, while an empty or
// all-NaN column leaves m's range as it was.
void Bornes(Tmonde& m, std::span<const double> valeurs) {
    double mini = NaN, maxi = NaN;
    for (const double x : valeurs)
        if (!estNaN(x)) {
            mini = estNaN(mini) ? x : std::min(mini, x);
            maxi = estNaN(maxi) ? x : std::max(maxi, x);
        }
    if (!estNaN(mini)) m.SetMinMax(mini, maxi);
}
} // namespace

bool TAcquisition::OuvreDonnees(const TPageLue& page, bool demander) {
    // A run in progress is never interrupted by a file.
    if (page.abscisses.empty() || page.voies.isEmpty() || page.voies.size() > MaxVoies ||
        EtatAcq == eaEnCours)
        return false;
    // AjouteDerivee passes false: it converts the run itself and must not ask about losing it.
    if (demander && !PerteDonneesAcceptee()) return false;
    // Only the first opening saves the set-up, so a second file opened over a first still goes
    // back to the run's set-up, not to the first file.
    if (!donneesOuvertes()) {
        configMesure_ = std::make_unique<ConfigMesure>();
        configMesure_->graphe = graphe;
        configMesure_->InfosPage = InfosPage;
        configMesure_->AppareilAcq = AppareilAcq;
        configMesure_->dataSaved = dataSaved;
        // The instruments rest while the file is shown; their values are not recorded.
        Timer.stop();
        // Raising both counters makes the run's pending requests, answer waits and cycle timers do
        // nothing when they fire.
        ++generation_;
        ++numeroCycle_;
        cycleEnCours_ = false;
        EtatAcq = eaNone;
    }
    const int n = int(page.abscisses.size());
    graphe.NbreVoies = int(page.voies.size());
    graphe.NbrePoints = n;
    graphe.voieMaitre = 0;
    graphe.avecLigne = true;
    graphe.ListeRepere = page.reperes;
    Tmonde& X = graphe.mondeX;
    X.Nom = page.NomX;
    X.Unite = page.UniteX;
    std::copy(page.abscisses.begin(), page.abscisses.end(), X.valeur.begin());
    Bornes(X, page.abscisses);
    // Every slot is emptied, not only the page's: a previous file with more channels must leave no
    // pointer to a description freed here.
    for (int v = 0; v < MaxVoies; ++v) {
        descriptions_[v].reset();
        AppareilAcq[v] = nullptr;
    }
    for (int v = 0; v < graphe.NbreVoies; ++v) {
        const TVoieLue& voie = page.voies[v];
        descriptions_[v] = Description(voie.Symbole, voie.Unite);
        AppareilAcq[v] = descriptions_[v].get();
        Tmonde& Y = graphe.mondeY[v];
        Y.Nom = voie.Symbole;
        Y.Unite = voie.Unite;
        std::copy(voie.valeurs.begin(), voie.valeurs.end(), Y.valeur.begin());
        Bornes(Y, voie.valeurs);
    }
    InfosPage = page.infos;
    analyses.clear();
    NbrePointsSauves = n;
    // Read from disk: nothing to lose, but no page goes to the file it came from.
    dataSaved = true;
    PagePermise = false;
    ChangeProbleme(QString());
    ChangeDureeAffichee(QString());
    // miseEnPlace rebuilds the channels and axes before echantillonsRemplaces(0) shows every
    // sample again from the first.
    Q_EMIT miseEnPlace();
    Q_EMIT echantillonsRemplaces(0);
    Q_EMIT analysesChangees();
    Q_EMIT etatChange();
    return true;
}

// Moving configMesure_ into a local makes donneesOuvertes() false from here on. The descriptions
// are reset only after AppareilAcq is restored, since the opened data's slots point into them.
// dataSaved is set true, not to the value put aside.
void TAcquisition::ReprendMesure(bool relance) {
    if (!donneesOuvertes()) return;
    const auto config = std::move(configMesure_);
    graphe = config->graphe;
    InfosPage = config->InfosPage;
    AppareilAcq = config->AppareilAcq;
    for (auto& d : descriptions_)
        d.reset();
    analyses.clear();
    dataSaved = true;
    // LitConfig passes false and binds its own set-up afterwards.
    if (relance) InitAttente();
    Q_EMIT analysesChangees();
}

bool TAcquisition::GardeReference() {
    if (graphe.NbrePoints == 0) return false;
    // The comment lines joined by spaces; when that is blank the name is the time, such as
    // "14:05:32".
    const QString titre = InfosPage.Commentaire.join(QLatin1Char(' ')).trimmed();
    const QString nom =
        titre.isEmpty() ? QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")) : titre;
    // PageDe turns the current samples into the shape a read file has, so references from a run
    // and from a file are kept alike.
    AjouteReference(PageDe(pageDonnees()), nom);
    return true;
}

void TAcquisition::AjouteReference(const TPageLue& page, const QString& nom) {
    // A new reference starts visible.
    references.append({nom, page, true});
    Q_EMIT referencesChangees();
}

void TAcquisition::RetireReference(int index) {
    // An index out of range is ignored, with no signal.
    if (index < 0 || index >= references.size()) return;
    references.removeAt(index);
    Q_EMIT referencesChangees();
}

void TAcquisition::MontreReference(int index, bool visible) {
    if (index < 0 || index >= references.size()) return;
    references[index].visible = visible;
    Q_EMIT referencesChangees();
}

bool TAcquisition::AnalyseEquivalence(int v) {
    if (v < 0 || v >= graphe.NbreVoies) return false;
    const int n = graphe.NbrePoints;
    const auto x = Colonne(graphe.mondeX, n);
    const auto y = Colonne(graphe.mondeY[v], n);
    // No value when the curve shows no step.
    const auto e = PointEquivalence(x, y);
    if (!e) {
        Q_EMIT resultatAnalyse(QStringLiteral("Pas de saut sur cette courbe"));
        return false;
    }
    const Tmonde& X = graphe.mondeX;
    // The name and unit come from the channel's instrument when it has one, otherwise from the
    // column.
    const QString nomY = AppareilAcq[v] ? AppareilAcq[v]->SymboleGrandeur : graphe.mondeY[v].Nom;
    const QString uniteY = AppareilAcq[v] ? AppareilAcq[v]->UniteGrandeur : graphe.mondeY[v].Unite;
    const QChar sep = separateurDecimal();
    QString texte = TexteEquivalence(*e, X.Nom, X.Unite, nomY, uniteY, sep);
    TTraceAnalyse t;
    t.voie = v;
    t.x = e->x;
    t.y = e->y;
    t.texte = texte;
    analyses.append(t);
    // Saved with the data: the two constants of the page.
    InfosPage.Const1 = true;
    // The constants are named after the axes with "E" appended: an abscissa "V" in mL gives "VE"
    // in mL.
    InfosPage.Nom1 = X.Nom + QStringLiteral("E");
    InfosPage.Unite1 = X.Unite;
    InfosPage.Valeur1 = FormatGeneral(e->x, 4, 2, sep);
    InfosPage.Const2 = true;
    InfosPage.Nom2 = nomY + QStringLiteral("E");
    InfosPage.Unite2 = uniteY;
    InfosPage.Valeur2 = FormatGeneral(e->y, 4, 2, sep);
    // Searched from the equivalence abscissa; when found, it becomes a second trace on the same
    // channel and its text follows the first after " ; ".
    if (const auto demi = DemiEquivalence(x, y, e->x)) {
        TTraceAnalyse d = t;
        d.x = demi->x;
        d.y = demi->y;
        d.texte = TexteDemiEquivalence(*demi, X.Nom, X.Unite, nomY, uniteY, sep);
        analyses.append(d);
        texte += QStringLiteral(" ; ") + d.texte;
    }
    // Only this analysis marks the data unsaved, because it writes into InfosPage; lines and
    // tangents stay on the plot alone.
    dataSaved = false;
    Q_EMIT analysesChangees();
    Q_EMIT resultatAnalyse(texte);
    return true;
}

bool TAcquisition::AjouteDroite(int v, double x1, double x2) {
    if (v < 0 || v >= graphe.NbreVoies) return false;
    const int n = graphe.NbrePoints;
    const auto d =
        AjustementLineaire(Colonne(graphe.mondeX, n), Colonne(graphe.mondeY[v], n), x1, x2);
    if (!d) return false;
    TTraceAnalyse t;
    t.genre = TTraceAnalyse::droite;
    t.voie = v;
    // The bounds are put in order, so a range picked from right to left gives the same segment.
    t.x1 = std::min(x1, x2);
    t.x2 = std::max(x1, x2);
    t.ligne = *d;
    const QString nomY = AppareilAcq[v] ? AppareilAcq[v]->SymboleGrandeur : graphe.mondeY[v].Nom;
    const QString uniteY = AppareilAcq[v] ? AppareilAcq[v]->UniteGrandeur : graphe.mondeY[v].Unite;
    t.texte = TexteDroite(*d, nomY, uniteY, graphe.mondeX.Unite, separateurDecimal());
    analyses.append(t);
    Q_EMIT analysesChangees();
    Q_EMIT resultatAnalyse(t.texte);
    return true;
}

bool TAcquisition::AjouteTangente(int v, double x0) {
    if (v < 0 || v >= graphe.NbreVoies) return false;
    const int n = graphe.NbrePoints;
    const auto x = Colonne(graphe.mondeX, n);
    const auto d = Tangente(x, Colonne(graphe.mondeY[v], n), x0);
    if (!d) return false;
    // Drawn over a tenth of the abscissa's range each side.
    const double demi = (graphe.mondeX.maxi - graphe.mondeX.mini) / 10;
    TTraceAnalyse t;
    t.genre = TTraceAnalyse::droite;
    t.voie = v;
    t.x1 = x0 - demi;
    t.x2 = x0 + demi;
    t.ligne = *d;
    const QString nomY = AppareilAcq[v] ? AppareilAcq[v]->SymboleGrandeur : graphe.mondeY[v].Nom;
    const QString uniteY = AppareilAcq[v] ? AppareilAcq[v]->UniteGrandeur : graphe.mondeY[v].Unite;
    t.texte = QStringLiteral("Tangente : ") +
              TexteDroite(*d, nomY, uniteY, graphe.mondeX.Unite, separateurDecimal());
    analyses.append(t);
    Q_EMIT analysesChangees();
    Q_EMIT resultatAnalyse(t.texte);
    return true;
}

bool TAcquisition::AjouteDerivee(int v) {
    // The derivative needs a free slot at index NbreVoies, hence the check against MaxVoies.
    if (v < 0 || v >= graphe.NbreVoies || graphe.NbreVoies >= MaxVoies) return false;
    // Only on data at rest: a run records every channel from its instrument.
    if (EtatAcq == eaEnCours) return false;
    const int n = graphe.NbrePoints;
    // Computed from the current columns; the conversion below keeps the same samples, so the
    // result still matches them.
    const auto d = Derivee(Colonne(graphe.mondeX, n), Colonne(graphe.mondeY[v], n));
    if (!donneesOuvertes()) {
        // A run's set-up is put aside as for opened data, its samples kept.
        if (!OuvreDonnees(PageDe(pageDonnees()), false)) return false;
    }
    // The new channel takes the first free slot, right after the last channel.
    const int w = graphe.NbreVoies;
    const QString nomY = AppareilAcq[v] ? AppareilAcq[v]->SymboleGrandeur : QString();
    const QString uniteY = AppareilAcq[v] ? AppareilAcq[v]->UniteGrandeur : QString();
    descriptions_[w] =
        Description(QStringLiteral("d") + nomY + QStringLiteral("/d") + graphe.mondeX.Nom,
                    UnitePente(uniteY, graphe.mondeX.Unite));
    AppareilAcq[w] = descriptions_[w].get();
    Tmonde& Y = graphe.mondeY[w];
    Y.Nom = descriptions_[w]->SymboleGrandeur;
    Y.Unite = descriptions_[w]->UniteGrandeur;
    std::copy(d.begin(), d.end(), Y.valeur.begin());
    Bornes(Y, d);
    // The count rises only once slot w is filled, so no reader sees a channel without a column.
    ++graphe.NbreVoies;
    dataSaved = false;
    Q_EMIT miseEnPlace();
    Q_EMIT echantillonsRemplaces(0);
    Q_EMIT etatChange();
    return true;
}

void TAcquisition::EffaceAnalyses() {
    analyses.clear();
    Q_EMIT analysesChangees();
}
