/*
 * Receives a class's MQTT messages and turns them into per-bench state that tiles and a csv export
 * can read. Traite passes each message to TraiteUn, which splits the topic into bench name and
 * ending, counts and drops anything it refuses in rebuts_, and hands the payload to
 * LitDescription, LitEchantillon, LitEvenement or the channel code. Kept samples go through Garde,
 * which appends them to the bench's file and to its thinned preview. The private folder and its
 * lock are created on the first kept sample. Oublie truncates a file when a run restarts or is
 * replaced. Once erreur_ is set, no file is opened again.
 */
#include "classe/modeleclasse.h"

#include "base/horloge.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>

namespace {
constexpr int tailleMaxNom = 64;

// Refuses empty names, names longer than 64 characters, and names holding '+' or '#' (the MQTT
// wildcards), which could not stand as a literal topic level.
bool nomPermis(QStringView nom) {
    return !nom.isEmpty() && nom.size() <= tailleMaxNom && !nom.contains(QLatin1Char('/')) &&
           !nom.contains(QLatin1Char('+')) && !nom.contains(QLatin1Char('#'));
}

// The lock file's name inside each folder, shared by the abandoned-folder sweep and by fichier()
// so both look at the same path.
const QString nomVerrou = QStringLiteral("verrou");

// A view that was killed left its folder behind: those whose lock no running view holds go.
void RetireDossiersAbandonnes(const QString& cache) {
    const QFileInfoList dossiers =
        QDir(cache).entryInfoList({QStringLiteral("classe-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& d : dossiers) {
        const QString chemin = d.filePath() + QLatin1Char('/') + nomVerrou;
        // A folder with no lock file is left alone.
        if (!QFileInfo::exists(chemin)) continue;
        QLockFile verrou(chemin);
        // Never stale by age: only the death of its view frees a lock.
        verrou.setStaleLockTime(0);
        // A zero timeout skips a folder still held by a running view instead of waiting for it.
        if (verrou.tryLock(0)) QDir(d.filePath()).removeRecursively();
    }
}

// True only when the bytes parse as JSON and the top level is an object; on failure objet is left
// as it was.
bool litObjet(const QByteArray& contenu, QJsonObject& objet) {
    QJsonParseError erreur{};
    const QJsonDocument doc = QJsonDocument::fromJson(contenu, &erreur);
    if (erreur.error != QJsonParseError::NoError || !doc.isObject()) return false;
    objet = doc.object();
    return true;
}

// Null, strings and missing keys all become NaN, so a null published for a missing value comes
// back as NaN.
double litNombre(const QJsonValue& v) {
    return v.isDouble() ? v.toDouble() : qQNaN();
}

// A kept sample is one line "index;abscisse;valeurs..." holding the csv row Rassemble writes.
void ajouteNombre(QByteArray& ligne, double x) {
    // A non-finite value writes nothing, leaving an empty csv field; numbers use 12 significant
    // digits, for example index 3, abscissa 1.5 and values {2, NaN} give "3;1.5;2;\n".
    if (std::isfinite(x)) ligne += QByteArray::number(x, 'g', 12);
}

QByteArray ligneDe(const TEchantillonRecu& e) {
    QByteArray ligne = QByteArray::number(e.index);
    ligne += ';';
    ajouteNombre(ligne, e.abscisse);
    for (double x : e.valeurs) {
        ligne += ';';
        ajouteNombre(ligne, x);
    }
    ligne += '\n';
    return ligne;
}

// The inverse of ligneDe: trimmed() drops the newline, and an empty or unreadable field becomes
// NaN, so "3;1.5;2;" yields abscissa 1.5 and values {2, NaN}. A missing index reads as 0.
TEchantillonRecu echantillonDe(const QByteArray& ligne) {
    TEchantillonRecu e;
    const QList<QByteArray> champs = ligne.trimmed().split(';');
    const auto nombre = [](const QByteArray& c) {
        bool ok = false;
        const double x = c.toDouble(&ok);
        return ok ? x : qQNaN();
    };
    e.index = champs.value(0).toInt();
    e.abscisse = nombre(champs.value(1));
    for (qsizetype i = 2; i < champs.size(); ++i)
        e.valeurs.append(nombre(champs[i]));
    return e;
}

// Plain text of a live value: a number and nothing else.
bool litValeur(const QByteArray& contenu, double& valeur) {
    bool ok = false;
    valeur = contenu.trimmed().toDouble(&ok);
    // Text over 64 bytes is refused even when it parses; valeur is written either way, so callers
    // use it only on true.
    return ok && contenu.size() <= 64;
}
} // namespace

bool TBanc::muette(int v, quint32 maintenantMs) const {
    // An unknown channel, or any channel while the bench is offline, is never silent. A channel
    // that has never received a value is only silent if it was told so.
    if (v < 0 || v >= voies.size() || !enLigne) return false;
    const TVoieBanc& voie = voies[v];
    if (voie.stabilite == QLatin1String("muette")) return true;
    // Unsigned subtraction stays right across the clock's wraparound: recueMs 0xFFFFF000 and now
    // 0x388 give 0x1388 = 5000 ms, which is not yet more than silenceMs.
    return voie.recue && maintenantMs - voie.recueMs > quint32(TModeleClasse::silenceMs);
}

bool TBanc::arretee() const {
    // The two state words that nomEtat publishes for eaTerminee and eaNone.
    return etat == QLatin1String("terminee") || etat == QLatin1String("arret");
}

QList<TEchantillonRecu> TBanc::courbe() const {
    QList<TEchantillonRecu> c = apercu;
    // Adds the last sample unless the preview already ends with it, so the curve reaches the
    // latest point even when thinning skipped it.
    if (nombreEchantillons > 0 && (c.isEmpty() || c.last().index != dernier.index)) c << dernier;
    return c;
}

QString TRebuts::Texte() const {
    return QStringLiteral("Messages ignorés : %1 (malformés %2, trop grands %3, sujets inconnus "
                          "%4, noms interdits %5, au-delà des limites %6)")
        .arg(total())
        .arg(malformes)
        .arg(tropGrands)
        .arg(sujetsInconnus)
        .arg(nomsInterdits)
        .arg(tropNombreux);
}

TModeleClasse::TModeleClasse(const QString& prefixe, QObject* parent)
    : QObject(parent), prefixe_(prefixe) {}

TModeleClasse::~TModeleClasse() {
    // The files go before their folder.
    fichiers_.clear();
}

void TModeleClasse::Ecoute(const TConnexionMqtt& connexion) {
    // A second call replaces the client and destroys the previous one. The subscription to
    // "<prefixe>/#" at QoS 1 is registered before connecting.
    client_ = std::make_unique<TClientMqtt>(QString());
    connect(client_.get(), &TClientMqtt::messagesRecus, this, &TModeleClasse::Traite);
    connect(client_.get(), &TClientMqtt::connexionEtablie, this,
            [this] { Q_EMIT connexionChangee(true); });
    connect(client_.get(), &TClientMqtt::connexionPerdue, this,
            [this] { Q_EMIT connexionChangee(false); });
    client_->Abonne(prefixe_ + QLatin1String("/#"), 1);
    client_->Connecte(connexion);
}

bool TModeleClasse::connecte() const {
    return client_ && client_->connecte();
}

void TModeleClasse::Traite(const QList<TMessageMqtt>& messages) {
    for (const TMessageMqtt& m : messages)
        TraiteUn(m);
    // Emitted once per batch, even when every message in it was dropped.
    Q_EMIT change();
}

TBanc* TModeleClasse::banc(QStringView nom) {
    for (TBanc& b : bancs_)
        if (b.nom == nom) return &b;
    // Past 64 benches a new name is refused and counted. The pointer returned points into bancs_,
    // so use it before bancs_ changes size.
    if (bancs_.size() >= maxBancs) {
        ++rebuts_.tropNombreux;
        return nullptr;
    }
    TBanc b;
    b.nom = nom.toString();
    bancs_.append(std::move(b));
    return &bancs_.last();
}

void TModeleClasse::TraiteUn(const TMessageMqtt& m) {
    // Each refusal below increments exactly one rebuts_ counter and returns.
    if (m.contenu.size() > tailleMaxMessage) {
        ++rebuts_.tropGrands;
        return;
    }
    // "<prefixe>/<banc>/<fin>", the end being one of the documented topics. Read through views:
    // thousands of live values a second come this way, none of them should cost an allocation.
    const QStringView sujet(m.sujet);
    // With prefix "telmira", "telmira/b1/connexion" passes, "telmirax/b1" fails the '/' test, and
    // "telmira" alone fails the size test.
    if (!sujet.startsWith(prefixe_) || sujet.size() <= prefixe_.size() ||
        sujet[prefixe_.size()] != QLatin1Char('/')) {
        ++rebuts_.sujetsInconnus;
        return;
    }
    const QStringView reste = sujet.mid(prefixe_.size() + 1);
    const qsizetype barre = reste.indexOf(QLatin1Char('/'));
    const QStringView nom = barre < 0 ? reste : reste.left(barre);
    // "b1/voie/2/valeur" gives nom "b1" and fin "voie/2/valeur". A topic with no level after the
    // name gives an empty fin, which is later counted as unknown.
    const QStringView fin = barre < 0 ? QStringView() : reste.mid(barre + 1);
    if (!nomPermis(nom)) {
        ++rebuts_.nomsInterdits;
        return;
    }
    // "voie/<n>/valeur" or "voie/<n>/stabilite".
    QStringView numero, grandeur;
    if (fin.startsWith(QLatin1String("voie/"))) {
        const QStringView apres = fin.mid(5);
        const qsizetype b2 = apres.indexOf(QLatin1Char('/'));
        // b2 > 0 requires a non-empty number. Anything after the second '/' stays in grandeur, so
        // "voie/2/valeur/x" is unknown.
        if (b2 > 0) {
            numero = apres.left(b2);
            grandeur = apres.mid(b2 + 1);
        }
    }
    const bool voie = grandeur == QLatin1String("valeur") || grandeur == QLatin1String("stabilite");
    const bool connu = voie || fin == QLatin1String("description") ||
                       fin == QLatin1String("connexion") || fin == QLatin1String("echantillon") ||
                       fin == QLatin1String("evenement");
    if (!connu) {
        ++rebuts_.sujetsInconnus;
        return;
    }
    // An empty retained message clears a topic (a bench withdrawn by its owner).
    if (m.contenu.isEmpty() && fin == QLatin1String("description")) {
        for (TBanc& b : bancs_)
            if (b.nom == nom && b.fichier >= 0) {
                if (const auto f = fichiers_.find(b.fichier); f != fichiers_.end()) {
                    f->second->remove();
                    fichiers_.erase(f);
                }
            }
        bancs_.removeIf([&nom](const TBanc& b) { return b.nom == nom; });
        return;
    }
    TBanc* b = banc(nom);
    // A refused bench was already counted in tropNombreux.
    if (!b) return;
    bool pris = true;
    if (fin == QLatin1String("description"))
        pris = LitDescription(*b, m.contenu);
    else if (fin == QLatin1String("connexion")) {
        // Exact matches only; any other payload is malformed and leaves enLigne unchanged.
        pris = m.contenu == "en_ligne" || m.contenu == "hors_ligne";
        if (pris) b->enLigne = m.contenu == "en_ligne";
    } else if (fin == QLatin1String("echantillon"))
        pris = LitEchantillon(*b, m.contenu);
    else if (fin == QLatin1String("evenement"))
        pris = LitEvenement(*b, m.contenu);
    else {
        bool ok = false;
        // Channels are numbered from 1, so "voie/1" is index 0; "voie/0" gives -1 and is refused.
        // Growing voies lets values arrive before the description.
        const int v = numero.toInt(&ok) - 1;
        pris = ok && v >= 0 && v < TBanc::MaxVoies;
        if (pris && v >= b->voies.size()) b->voies.resize(v + 1);
        if (pris && grandeur == QLatin1String("valeur")) {
            double x = 0;
            pris = litValeur(m.contenu, x);
            if (pris) {
                TVoieBanc& voieBanc = b->voies[v];
                voieBanc.valeur = x;
                voieBanc.recue = true;
                voieBanc.recueMs = horloge().millisecondes();
                // A fresh value clears a "muette" word, so the channel stops showing silent.
                if (voieBanc.stabilite == QLatin1String("muette")) voieBanc.stabilite.clear();
            }
        } else if (pris) {
            // Shared texts: a repeated word costs nothing.
            static const QString mots[] = {QStringLiteral("stable"), QStringLiteral("instable"),
                                           QStringLiteral("muette")};
            const auto mot = std::find_if(std::begin(mots), std::end(mots), [&m](const QString& w) {
                return QLatin1String(m.contenu) == w;
            });
            // Any other word is malformed and the previous stability is kept.
            pris = mot != std::end(mots);
            if (pris) b->voies[v].stabilite = *mot;
        }
    }
    if (!pris) ++rebuts_.malformes;
}

bool TModeleClasse::LitDescription(TBanc& b, const QByteArray& contenu) {
    QJsonObject o;
    // A refused description leaves the bench untouched; only after these checks is it marked
    // described.
    if (!litObjet(contenu, o) || !o.value(QStringLiteral("voies")).isArray()) return false;
    const QJsonArray voies = o.value(QStringLiteral("voies")).toArray();
    if (voies.size() > TBanc::MaxVoies) return false;
    b.decrit = true;
    // Missing fields become empty text or 0, and every text is cut to 32 or 64 characters so one
    // bench cannot grow memory.
    b.version = o.value(QStringLiteral("version")).toString().left(32);
    b.mode = o.value(QStringLiteral("mode")).toString().left(32);
    b.etat = o.value(QStringLiteral("etat")).toString().left(32);
    b.deltat = o.value(QStringLiteral("deltat")).toInt();
    b.duree = o.value(QStringLiteral("duree")).toInt();
    const QJsonObject abscisse = o.value(QStringLiteral("abscisse")).toObject();
    b.nomAbscisse = abscisse.value(QStringLiteral("nom")).toString().left(64);
    b.uniteAbscisse = abscisse.value(QStringLiteral("unite")).toString().left(32);
    // Resizing keeps each remaining channel's live value and stability and overwrites only its
    // three texts; channels beyond the description's count are dropped.
    b.voies.resize(voies.size());
    for (qsizetype v = 0; v < voies.size(); ++v) {
        const QJsonObject voie = voies[v].toObject();
        b.voies[v].appareil = voie.value(QStringLiteral("appareil")).toString().left(64);
        b.voies[v].symbole = voie.value(QStringLiteral("symbole")).toString().left(32);
        b.voies[v].unite = voie.value(QStringLiteral("unite")).toString().left(32);
    }
    return true;
}

bool TModeleClasse::LitEchantillon(TBanc& b, const QByteArray& contenu) {
    QJsonObject o;
    if (!litObjet(contenu, o)) return false;
    const QJsonValue index = o.value(QStringLiteral("index"));
    const QJsonValue valeurs = o.value(QStringLiteral("valeurs"));
    if (!index.isDouble() || !valeurs.isArray() || valeurs.toArray().size() > TBanc::MaxVoies)
        return false;
    TEchantillonRecu e;
    // A non-integral or out-of-range index gives -1 and is refused.
    e.index = index.toInt(-1);
    if (e.index < 0) return false;
    e.abscisse = litNombre(o.value(QStringLiteral("abscisse")));
    for (const QJsonValue& v : valeurs.toArray())
        e.valeurs.append(litNombre(v));
    // A sample sent again after a reconnection is recognised by its index.
    if (b.nombreEchantillons > 0 && e.index <= b.dernier.index) return true;
    if (b.nombreEchantillons >= maxEchantillons) {
        ++rebuts_.tropNombreux;
        // The cap is counted as tropNombreux, not as malformed.
        return true;
    }
    Garde(b, std::move(e));
    return true;
}

QFile* TModeleClasse::fichier(TBanc& b) {
    // Once a failure is recorded no file is opened for any bench, so echantillonsPerdus is emitted
    // only once.
    if (!erreur_.isEmpty()) return nullptr;
    if (!dossier_) {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QDir().mkpath(cache);
        // Abandoned folders are swept only here, when the first sample is kept.
        RetireDossiersAbandonnes(cache);
        // QTemporaryDir makes it owner-only.
        dossier_ = std::make_unique<QTemporaryDir>(cache + QLatin1String("/classe-XXXXXX"));
        if (!dossier_->isValid()) {
            Perdu(dossier_->errorString() + QLatin1String(" (") + cache + QLatin1Char(')'));
            return nullptr;
        }
        // Held while the view lives, so that another view knows the folder is in use.
        verrou_ = std::make_unique<QLockFile>(dossier_->filePath(nomVerrou));
        verrou_->setStaleLockTime(0);
        (void)verrou_->tryLock(0);
    }
    // fichiersCrees_ only grows, so a bench withdrawn and described again gets a new file number,
    // never an old one.
    if (b.fichier < 0) b.fichier = fichiersCrees_++;
    std::unique_ptr<QFile>& f = fichiers_[b.fichier];
    if (!f) {
        f = std::make_unique<QFile>(dossier_->filePath(QString::number(b.fichier)));
        // Unbuffered: a sample is on disk as soon as it is received.
        if (!f->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            Perdu(f->errorString() + QLatin1String(" (") + f->fileName() + QLatin1Char(')'));
            // Erased so that fichiers_ holds only open files, which Oublie, Echantillons and
            // Rassemble rely on.
            fichiers_.erase(b.fichier);
            return nullptr;
        }
    }
    return f.get();
}

void TModeleClasse::Perdu(const QString& raison) {
    // Setting erreur_ stops fichier() from then on; counts, last sample and preview still go on in
    // memory.
    erreur_ = QStringLiteral("Les échantillons reçus ne peuvent pas être gardés : %1. "
                             "« Rassembler les données » n'aura pas ceux qui arrivent.")
                  .arg(raison);
    Q_EMIT echantillonsPerdus(erreur_);
}

void TModeleClasse::Garde(TBanc& b, TEchantillonRecu e) {
    // The sample is counted and previewed even when it could not be written.
    if (QFile* f = fichier(b)) {
        const QByteArray ligne = ligneDe(e);
        if (f->write(ligne) != ligne.size())
            Perdu(f->errorString() + QLatin1String(" (") + f->fileName() + QLatin1Char(')'));
    }
    // The curve keeps one sample in pasApercu; when full, one in two of them goes.
    if (b.nombreEchantillons % b.pasApercu == 0) {
        if (b.apercu.size() >= maxApercu) {
            qsizetype garde = 0;
            for (qsizetype i = 0; i < b.apercu.size(); i += 2)
                b.apercu[garde++] = b.apercu[i];
            b.apercu.resize(garde);
            b.pasApercu *= 2;
        }
        if (b.nombreEchantillons % b.pasApercu == 0) b.apercu.append(e);
    }
    ++b.nombreEchantillons;
    b.dernier = std::move(e);
}

void TModeleClasse::Oublie(TBanc& b, int depuis) {
    // The preview drops entries by sample index, while the count below is rebuilt from the file.
    b.apercu.removeIf([depuis](const TEchantillonRecu& e) { return e.index >= depuis; });
    int gardes = 0;
    TEchantillonRecu dernier;
    qint64 taille = 0;
    const auto f = fichiers_.find(b.fichier);
    // depuis 0 skips reading: taille stays 0, the file is emptied, and the preview and step are
    // reset. With indices 0 to 9 and depuis 6, six lines are kept, dernier is index 5, and taille
    // is their byte length.
    if (f != fichiers_.end() && depuis > 0) {
        // Rare (an undo): the file is read again up to the first sample forgotten.
        QFile lecture(f->second->fileName());
        if (lecture.open(QIODevice::ReadOnly)) {
            for (QByteArray ligne; !(ligne = lecture.readLine()).isEmpty();) {
                TEchantillonRecu e = echantillonDe(ligne);
                if (e.index >= depuis) break;
                taille += ligne.size();
                ++gardes;
                dernier = std::move(e);
            }
        }
    }
    // The file stays open in append mode, so later samples follow the kept lines.
    if (f != fichiers_.end()) f->second->resize(taille);
    b.nombreEchantillons = gardes;
    b.dernier = std::move(dernier);
    if (gardes == 0) {
        b.apercu.clear();
        // When samples remain, the step stays as it was and later samples are tested against the
        // new count.
        b.pasApercu = 1;
    }
}

// Reads through a second handle on the same path, since the kept file is open write-only. Bench
// names are unique, so at most one bench matches; an unknown bench or one without a file gives an
// empty list.
QList<TEchantillonRecu> TModeleClasse::Echantillons(const QString& banc) const {
    QList<TEchantillonRecu> l;
    for (const TBanc& b : bancs_) {
        const auto f = fichiers_.find(b.fichier);
        if (b.nom != banc || f == fichiers_.end()) continue;
        QFile lecture(f->second->fileName());
        if (!lecture.open(QIODevice::ReadOnly)) break;
        for (QByteArray ligne; !(ligne = lecture.readLine()).isEmpty();)
            l << echantillonDe(ligne);
    }
    return l;
}

// "debut" forgets everything. "remplaces" needs a non-negative integer "depuis". Answer texts are
// cut to 200 characters, and the "reponses" events published beside carry an empty text, which
// clears probleme. "fin" and "repere" are accepted and change nothing; other types are malformed.
bool TModeleClasse::LitEvenement(TBanc& b, const QByteArray& contenu) {
    QJsonObject o;
    if (!litObjet(contenu, o)) return false;
    const QString type = o.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("debut")) {
        Oublie(b, 0);
    } else if (type == QLatin1String("remplaces")) {
        const int depuis = o.value(QStringLiteral("depuis")).toInt(-1);
        if (depuis < 0) return false;
        Oublie(b, depuis);
    } else if (type == QLatin1String("pas_de_reponse") || type == QLatin1String("reponses")) {
        b.probleme = o.value(QStringLiteral("texte")).toString().left(200);
    } else if (type != QLatin1String("fin") && type != QLatin1String("repere")) {
        return false;
    }
    return true;
}

// Replaces the characters Windows refuses and control characters with '_'. A leading '.' is
// prefixed so the file is not hidden: ".b1" gives "_.b1.csv".
QString TModeleClasse::NomFichier(const QString& banc) {
    QString nom = banc;
    for (QChar& c : nom)
        if (c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('*') ||
            c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<') ||
            c == QLatin1Char('>') || c == QLatin1Char('|') || c.unicode() < 32)
            c = QLatin1Char('_');
    if (nom.startsWith(QLatin1Char('.'))) nom.prepend(QLatin1Char('_'));
    return nom + QLatin1String(".csv");
}

// Each csv is written through QSaveFile, which replaces the target only on commit; a bench whose
// file could not be opened or committed is skipped and left out of the list returned.
QStringList TModeleClasse::Rassemble(const QString& dossier) const {
    QStringList ecrits;
    const QDir d(dossier);
    for (const TBanc& b : bancs_) {
        const auto garde = fichiers_.find(b.fichier);
        if (b.nombreEchantillons == 0 || garde == fichiers_.end()) continue;
        QFile lecture(garde->second->fileName());
        QSaveFile f(d.filePath(NomFichier(b.nom)));
        if (!lecture.open(QIODevice::ReadOnly) || !f.open(QIODevice::WriteOnly)) continue;
        QTextStream t(&f);
        // "pH" with no unit gives "\"pH\""; "V" with unit "mL" gives "\"V (mL)\"". Inner quotes
        // are doubled as csv requires.
        const auto colonne = [](const QString& nom, const QString& unite) {
            QString c = nom;
            if (!unite.isEmpty()) c += QStringLiteral(" (") + unite + QLatin1Char(')');
            return QStringLiteral("\"") + c.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                   QLatin1Char('"');
        };
        t << colonne(b.nomAbscisse.isEmpty() ? QStringLiteral("x") : b.nomAbscisse,
                     b.uniteAbscisse);
        for (const TVoieBanc& v : b.voies)
            t << ';' << colonne(v.symbole, v.unite);
        t << '\n';
        // The header has to reach the file before the raw rows are written beside the text stream.
        t.flush();
        // The kept lines are the rows already, after their index.
        for (QByteArray ligne; !(ligne = lecture.readLine()).isEmpty();)
            f.write(ligne.mid(ligne.indexOf(';') + 1));
        if (f.commit()) ecrits << f.fileName();
    }
    return ecrits;
}
