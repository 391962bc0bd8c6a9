/*
 * Writes every acquired sample as a text row to a table file through a TFluxContinu stream, and
 * keeps a store of the most recent samples whose axis follows them. DemarreContinu closes any
 * previous stream, opens a new one with the page header and starts a maintenance timer.
 * EcritContinu appends one row per sample, EntretienContinu reports a write failure once per
 * stream, and FermeContinu stops the timer and closes. DecaleEchantillons drops the oldest sample
 * and counts shifts in decalage_, which SuitAbscisseContinu reads to decide when to move the X
 * axis. Each status change emits continuChange, whose text TexteContinu builds.
 */
#include "acquisition/acquisition.h"

#include "base/dialogues.h"
#include "base/utilitaires.h"
#include "exchange/donnees.h"
#include "exchange/fluxcontinu.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

bool TAcquisition::modeContinu() const {
    // Continuous recording applies only to the time mode and the master-instrument mode.
    return EnregistrementContinu && (ModeAcq == maTemps || ModeAcq == maAppareilMaitre);
}

bool TAcquisition::GlissementContinu(int depuis) const {
    // True only when called with depuis 0, acquisition under way, continuous mode on and at least
    // one sample held.
    return depuis == 0 && EtatAcq == eaEnCours && modeContinu() && graphe.NbrePoints > 0;
}

bool TAcquisition::DemarreContinu() {
    // Any earlier stream is closed first, so at most one is open.
    FermeContinu();
    if (ChoixFichierContinu) {
        const QString choisi = dialogues().choisitFichier(
            true, QStringLiteral("Enregistrement continu"),
            QStringLiteral("Tableur CSV (*.csv)|*.csv|Texte (*.txt)|*.txt"), QStringLiteral("csv"),
            FichierContinu);
        if (choisi.isEmpty()) return false;
        FichierContinu = choisi;
    }
    if (FichierContinu.isEmpty()) return false;
    // The rows are a table: a name of the program's other files would hide them there.
    static const QStringList autresFormats{QStringLiteral("kw3"), QStringLiteral("tm2"),
                                           QStringLiteral("ods"), QStringLiteral("pdf"),
                                           QStringLiteral("svg"), QStringLiteral("png")};
    const QString suffixe = QFileInfo(FichierContinu).suffix().toLower();
    if (autresFormats.contains(suffixe)) {
        dialogues().erreur(QStringLiteral("« %1 » : un enregistrement continu s'écrit dans un "
                                          "tableau .csv ou .txt, pas dans un fichier .%2.")
                               .arg(QDir::toNativeSeparators(FichierContinu), suffixe));
        return false;
    }
    QString entete;
    EcritEnteteTexte(entete, pageDonnees(), true);
    TReglagesContinu r;
    r.chemin = FichierContinu;
    // A negative size counts as 0; the qint64 cast comes before the products, so 5 gives 5242880
    // bytes without int overflow.
    r.tailleMax = qint64(std::max(ContinuTailleMo, 0)) * 1024 * 1024;
    r.parJour = ContinuParJour;
    QStringList lignes = entete.split(QLatin1Char('\n'));
    // Drops the last piece of the split, which is empty when the header ends with a newline.
    lignes.removeLast();
    flux_ = std::make_unique<TFluxContinu>(r, lignes);
    if (!flux_->ouvre()) {
        dialogues().erreur(QStringLiteral("Erreur d'écriture de ") +
                           QDir::toNativeSeparators(FichierContinu));
        flux_.reset();
        return false;
    }
    decalage_ = 0;
    panneSignalee_ = false;
    // The connection is unique and the timer starts only when idle, so a restart never doubles the
    // maintenance calls.
    if (!entretienContinu_.isActive()) {
        connect(&entretienContinu_, &QTimer::timeout, this, &TAcquisition::EntretienContinu,
                Qt::UniqueConnection);
        // Half the sync delay: what the system holds reaches the disk within 10 s.
        entretienContinu_.start(int(TFluxContinu::delaiSynchro / 2));
    }
    Q_EMIT continuChange();
    return true;
}

void TAcquisition::FermeContinu() {
    entretienContinu_.stop();
    if (flux_) {
        flux_->ferme();
        Q_EMIT continuChange();
    }
}

void TAcquisition::EntretienContinu() {
    if (!flux_) return;
    flux_->entretien();
    // panneSignalee_ is cleared in DemarreContinu, so the error box appears once per stream, not
    // at every tick.
    if (flux_->enPanne() && !panneSignalee_) {
        panneSignalee_ = true;
        dialogues().erreur(
            QStringLiteral("Écriture impossible dans %1 (disque plein ou fichier supprimé) : "
                           "l'enregistrement continue en mémoire et reprendra dans un nouveau "
                           "fichier dès que possible.")
                .arg(QDir::toNativeSeparators(flux_->fichier())));
    }
    Q_EMIT continuChange();
}

void TAcquisition::EcritContinu(int i) {
    if (!flux_) return;
    // A sample on its way to the file is saved; one waiting in memory is not.
    dataSaved = flux_->ajoute(LigneTexte(graphe, i));
    // Maintenance runs on failure, on a refused row, or at every 16th row written; otherwise only
    // the status is refreshed.
    if (flux_->enPanne() || flux_->lignesEcrites() % 16 == 0 || !dataSaved)
        EntretienContinu();
    else
        Q_EMIT continuChange();
}

void TAcquisition::EcritRepereContinu(const Trepere& r) {
    if (flux_ && EtatAcq == eaEnCours)
        flux_->commentaire(QStringLiteral("REPERE\t") + FormatNombre(r.Valeur) + QLatin1Char('\t') +
                           r.Text);
}

// The store keeps the most recent samples: the oldest goes, the others move down one place.
void TAcquisition::DecaleEchantillons() {
    const int n = graphe.NbrePoints;
    if (n <= 1) return;
    const auto decale = [n](vecteur& c) {
        // memmove because source and target overlap; with n = 4, values 1..3 move to 0..2 and
        // NbrePoints becomes 3.
        std::memmove(c.data(), c.data() + 1, sizeof(double) * std::size_t(n - 1));
    };
    decale(graphe.mondeX.valeur);
    for (int v = 0; v < graphe.NbreVoies; ++v)
        decale(graphe.mondeY[v].valeur);
    --graphe.NbrePoints;
    ++decalage_;
}

QString TAcquisition::TexteContinu() const {
    if (!flux_ || flux_->fichier().isEmpty()) return {};
    // For example, 512000 bytes is under 1 Mo and shows as 500.0 ko.
    const double mo = double(flux_->taille()) / (1024.0 * 1024.0);
    QString texte =
        QFileInfo(flux_->fichier()).fileName() + QStringLiteral(" : ") +
        (mo < 1 ? QStringLiteral("%1 ko").arg(double(flux_->taille()) / 1024.0, 0, 'f', 1)
                : QStringLiteral("%1 Mo").arg(mo, 0, 'f', 1)) +
        QStringLiteral(", %1 échantillons écrits").arg(flux_->lignesEcrites());
    if (flux_->enPanne()) texte += QStringLiteral(" (%1 en attente)").arg(flux_->lignesEnAttente());
    if (flux_->lignesPerdues() > 0)
        texte += QStringLiteral(", %1 perdus faute de place").arg(flux_->lignesPerdues());
    return texte;
}

// A time or index axis shows the samples the store holds: it moves on when the newest passes its
// end or the oldest has left its first quarter.
void TAcquisition::SuitAbscisseContinu() {
    // When the master's channel 0 gives the abscissa, X is a measured quantity and is left alone.
    if (ModeAcq == maAppareilMaitre && graphe.AbscisseMaitre == amVoie0) return;
    const int n = graphe.NbrePoints;
    if (n == 0) return;
    Tmonde& X = graphe.mondeX;
    const double premier = X.valeur[0];
    const double dernier = X.valeur[n - 1];
    const double largeur = X.maxi - X.mini;
    // With mini 0 and maxi 100, the axis stays while the newest is below 100 and either no sample
    // has been dropped or the oldest is still at most 25.
    if (dernier < X.maxi && (decalage_ == 0 || premier <= X.mini + largeur / 4)) return;
    X.mini = premier;
    // The new width is 1.25 times the span held, at least 1: first 30 and last 110 give maxi 130.
    X.maxi = premier + std::max(1.25 * (dernier - premier), 1.0);
    Q_EMIT redessine();
}
