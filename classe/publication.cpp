/*
 * Mirrors one acquisition onto MQTT under "<prefixe>/<banc>/", in the layout TModeleClasse reads.
 * The retained description is republished whenever the acquisition's signals change it. Live
 * channel values are only flagged as they arrive and sent by a timer, one value per channel per
 * period, with a stability word sent only when it changes. Samples and events go out as they are
 * signalled, with indices shifted by echantillonsDecales so they count in the whole run. Demarre
 * must come first: before it, the description, samples and events are not published, and the timer
 * does not run.
 */
#include "classe/publication.h"

#include "acquisition/acquisition.h"
#include "instruments/appareil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <charconv>
#include <cmath>

#ifndef TELMIRA_VERSION
#define TELMIRA_VERSION "?"
#endif

namespace {
// Any value not listed gives empty text.
QString nomMode(TModeAcq m) {
    switch (m) {
    case maTemps:
        return QStringLiteral("temps");
    case maIncrement:
        return QStringLiteral("increment");
    case maAppareilMaitre:
        return QStringLiteral("maitre");
    case maClavier:
        return QStringLiteral("clavier");
    case maBuretteTelmira:
        return QStringLiteral("burette");
    }
    return {};
}

QString nomEtat(TEtatAcquisition e) {
    switch (e) {
    case eaEnCours:
        return QStringLiteral("en_cours");
    case eaTerminee:
        return QStringLiteral("terminee");
    case eaAttente:
        return QStringLiteral("attente");
    case eaNone:
        return QStringLiteral("arret");
    case eaIncrement:
        return QStringLiteral("increment");
    case eaClavier:
        return QStringLiteral("clavier");
    }
    return {};
}

// JSON has no NaN: a missing value is null.
QJsonValue nombre(double x) {
    return std::isfinite(x) ? QJsonValue(x) : QJsonValue(QJsonValue::Null);
}

// No whitespace, so equal content compares equal byte for byte in PublieDescription.
QByteArray compact(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
} // namespace

TPublicationClasse::TPublicationClasse(TAcquisition& acq, const TParametresPublication& p,
                                       QObject* parent)
    : QObject(parent), acq_(acq), parametres_(p),
      client_(std::make_unique<TClientMqtt>(QStringLiteral("telmira-") + p.banc, true)) {
    // -1 matches no stability code, so each channel's first stability is always published. The
    // topics for values and stability are built once as UTF-8, so the timer publishes without
    // building strings.
    stabilitePubliee_.fill(-1);
    for (std::size_t v = 0; v < sujetsValeur_.size(); ++v) {
        const QString voie = QStringLiteral("voie/%1/").arg(v + 1);
        sujetsValeur_[v] = sujet(voie + QLatin1String("valeur")).toUtf8();
        sujetsStabilite_[v] = sujet(voie + QLatin1String("stabilite")).toUtf8();
    }
    sujetEchantillon_ = sujet(QStringLiteral("echantillon")).toUtf8();
    sujetEvenement_ = sujet(QStringLiteral("evenement")).toUtf8();
    direct_.setInterval(periodeDirectMs);
    connect(&direct_, &QTimer::timeout, this, &TPublicationClasse::PublieDirect);
    connect(&acq_, &TAcquisition::miseEnPlace, this, &TPublicationClasse::PublieDescription);
    connect(&acq_, &TAcquisition::baseDeTempsChange, this, &TPublicationClasse::PublieDescription);
    connect(&acq_, &TAcquisition::etatChange, this, [this] {
        PublieDescription();
        const bool enCours = acq_.EtatAcq == eaEnCours;
        // Sent only when the state changes from not running to running; the class view then
        // forgets every sample of the bench.
        if (enCours && !enCours_) PublieEvenement({{QStringLiteral("type"), "debut"}});
        enCours_ = enCours;
    });
    connect(&acq_, &TAcquisition::valeurVoie, this, [this](int v) {
        // Only marks the channel, however fast values come; out-of-range channels are ignored.
        if (v >= 0 && v < int(aPublier_.size())) aPublier_[std::size_t(v)] = true;
    });
    connect(&acq_, &TAcquisition::echantillonAjoute, this, &TPublicationClasse::PublieEchantillon);
    // Samples are numbered in the run, past the store's size in a continuous run, whose store
    // letting its oldest sample go changes none of them.
    connect(&acq_, &TAcquisition::echantillonsRemplaces, this, [this](int depuis) {
        if (acq_.GlissementContinu(depuis)) return;
        // Shifted by the same offset as sample indices, so the receiver's Oublie compares like
        // with like.
        PublieEvenement({{QStringLiteral("type"), "remplaces"},
                         {QStringLiteral("depuis"), depuis + acq_.echantillonsDecales()}});
    });
    connect(&acq_, &TAcquisition::repereAjoute, this, [this](int index) {
        if (index < 0 || index >= acq_.graphe.ListeRepere.size()) return;
        const Trepere& r = acq_.graphe.ListeRepere[index];
        PublieEvenement({{QStringLiteral("type"), "repere"},
                         {QStringLiteral("abscisse"), nombre(r.Valeur)},
                         {QStringLiteral("texte"), r.Text}});
    });
    connect(&acq_, &TAcquisition::acquisitionTerminee, this, [this] {
        PublieEvenement({{QStringLiteral("type"), "fin"},
                         {QStringLiteral("echantillons"),
                          acq_.graphe.NbrePoints + acq_.echantillonsDecales()}});
    });
    connect(&acq_, &TAcquisition::problemeChange, this, [this](const QString& texte) {
        // Repeats of the same text are dropped; an empty text means answers came back and is sent
        // as "reponses".
        if (texte == dernierProbleme_) return;
        dernierProbleme_ = texte;
        PublieEvenement({{QStringLiteral("type"), texte.isEmpty() ? "reponses" : "pas_de_reponse"},
                         {QStringLiteral("texte"), texte}});
    });
    connect(client_.get(), &TClientMqtt::erreur, this, &TPublicationClasse::erreur);
    // After a reconnection the broker has the description already (retained); the live
    // values simply go on.
    connect(client_.get(), &TClientMqtt::connexionEtablie, this,
            [this] { client_->Publie(sujet(QStringLiteral("connexion")), "en_ligne", 1, true); });
}

TPublicationClasse::~TPublicationClasse() {
    Arrete();
}

QString TPublicationClasse::sujet(const QString& fin) const {
    return parametres_.prefixe + QLatin1Char('/') + parametres_.banc + QLatin1Char('/') + fin;
}

// Calling it twice does nothing. The will is registered before connecting, so the broker publishes
// a retained "hors_ligne" if the connection is lost.
void TPublicationClasse::Demarre() {
    if (demarre_) return;
    demarre_ = true;
    client_->Testament(sujet(QStringLiteral("connexion")), "hors_ligne", true);
    client_->Connecte(parametres_.connexion);
    PublieDescription();
    direct_.start();
}

void TPublicationClasse::Arrete(int attenteMs) {
    if (!demarre_) return;
    demarre_ = false;
    direct_.stop();
    // Published explicitly because the will is not sent on a deliberate disconnect.
    client_->Publie(sujet(QStringLiteral("connexion")), "hors_ligne", 1, true);
    client_->Deconnecte(attenteMs);
}

QJsonObject TPublicationClasse::Description() const {
    const TEchantillons& g = acq_.graphe;
    QJsonArray voies;
    for (int v = 0; v < g.NbreVoies; ++v) {
        const Tappareil* a = acq_.AppareilAcq[std::size_t(v)];
        // A channel without a device falls back to the channel's own name and unit. The class view
        // reads appareil, symbole and unite.
        voies.append(
            QJsonObject{{QStringLiteral("appareil"), a ? a->NomAppareil : QString()},
                        {QStringLiteral("grandeur"), a ? a->nomGrandeur : g.mondeY[v].Nom},
                        {QStringLiteral("symbole"), a ? a->SymboleGrandeur : g.mondeY[v].Nom},
                        {QStringLiteral("unite"), a ? a->UniteGrandeur : g.mondeY[v].Unite}});
    }
    return {{QStringLiteral("version"), QStringLiteral(TELMIRA_VERSION)},
            {QStringLiteral("banc"), parametres_.banc},
            {QStringLiteral("mode"), nomMode(acq_.ModeAcq)},
            {QStringLiteral("etat"), nomEtat(acq_.EtatAcq)},
            {QStringLiteral("deltat"), acq_.DeltatMesure},
            {QStringLiteral("duree"), acq_.DureeMesure},
            {QStringLiteral("abscisse"), QJsonObject{{QStringLiteral("nom"), g.mondeX.Nom},
                                                     {QStringLiteral("unite"), g.mondeX.Unite}}},
            {QStringLiteral("voies"), voies}};
}

void TPublicationClasse::PublieDescription() {
    if (!demarre_) return;
    const QByteArray description = compact(Description());
    // Unchanged bytes are not sent again. derniereDescription_ survives Arrete, so after a restart
    // an unchanged description is not republished.
    if (description == derniereDescription_) return;
    derniereDescription_ = description;
    client_->Publie(sujet(QStringLiteral("description")), description, 1, true);
}

void TPublicationClasse::PublieDirect() {
    // While disconnected the flags stay set, so pending values go out once the connection is back.
    if (!client_->connecte()) return;
    for (int v = 0; v < acq_.graphe.NbreVoies && v < int(aPublier_.size()); ++v) {
        const auto i = std::size_t(v);
        if (aPublier_[i]) {
            aPublier_[i] = false;
            if (const Tappareil* a = acq_.AppareilAcq[i]; a && std::isfinite(a->ValeurCourante)) {
                // Ten significant digits on the stack, whatever the locale: no allocation.
                char texte[32];
                const auto fin = std::to_chars(texte, texte + sizeof texte, a->ValeurCourante,
                                               std::chars_format::general, 10);
                client_->PublieUtf8(sujetsValeur_[i], QByteArrayView(texte, fin.ptr - texte));
            }
        }
        // 2 silent, 1 stable, 0 unstable: indexes textes below.
        const int stable = acq_.muette(v) ? 2 : acq_.stable(v) ? 1 : 0;
        if (stable != stabilitePubliee_[i]) {
            stabilitePubliee_[i] = stable;
            static constexpr const char* textes[] = {"instable", "stable", "muette"};
            client_->PublieUtf8(sujetsStabilite_[i], QByteArrayView(textes[stable]), 0, true);
        }
    }
}

// Out-of-range indices are ignored; non-finite values become null through nombre().
void TPublicationClasse::PublieEchantillon(int i) {
    if (!demarre_) return;
    const TEchantillons& g = acq_.graphe;
    if (i < 0 || i >= g.NbrePoints) return;
    QJsonArray valeurs;
    for (int v = 0; v < g.NbreVoies; ++v)
        valeurs.append(nombre(g.mondeY[v].valeur[i]));
    client_->PublieUtf8(sujetEchantillon_,
                        compact({{QStringLiteral("index"), i + acq_.echantillonsDecales()},
                                 {QStringLiteral("abscisse"), nombre(g.mondeX.valeur[i])},
                                 {QStringLiteral("valeurs"), valeurs}}),
                        1);
}

void TPublicationClasse::PublieEvenement(QJsonObject evenement) {
    if (!demarre_) return;
    client_->PublieUtf8(sujetEvenement_, compact(evenement), 1);
}
