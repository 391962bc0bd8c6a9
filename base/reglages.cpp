/*
 * Reads and writes the per-user settings through QSettings: the recently used instruments under
 * "AppareilRecent" and the class connection under "Classe". Each reader falls back to the struct
 * defaults on missing or malformed values, and litBooleen accepts every boolean form a back end
 * may return. AjouteNomTrie keeps the instrument list sorted without regard to case and unique,
 * and borne trims it to Maxi by dropping names from the front. A list read by LitAppareilsRecents
 * therefore stays sorted and bounded through MajAppareilsRecents and EcritAppareilsRecents.
 */
#include "base/reglages.h"

#include <QFile>
#include <QSysInfo>
#include <algorithm>

std::unique_ptr<QSettings> ouvreReglages() {
    // NativeFormat with the user scope puts the values where the platform keeps per-user settings;
    // the organisation and the application share one name.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Telmira"), QStringLiteral("Telmira"));
}

namespace {
const QString cleListe = QStringLiteral("AppareilRecent/Liste");
const QString cleNombre = QStringLiteral("AppareilRecent/Nombre");
QString cleNom(int i) {
    return QStringLiteral("AppareilRecent/N") + QString::number(i);
}

// Booleans are stored as "1" and "0"; a settings back end may also give a true boolean or
// "true"/"false". Anything else is unreadable.
bool litBooleen(const QVariant& v, bool defaut) {
    if (!v.isValid()) return defaut;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    // The text is trimmed before the integer test, so " 2 " reads true and " 0 " reads false,
    // while "yes" or an empty string fall back to the default.
    const QString t = v.toString().trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (ok) return n != 0;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    return defaut;
}

// Only the last Maxi names are kept: 18 names lose their first 2, and shorter lists are untouched.
// The front holds the alphabetically first names only if the list is already sorted.
void borne(QStringList& noms) {
    // The alphabetically first names go, as the closing rule removes them.
    if (noms.size() > TAppareilsRecents::Maxi)
        noms.erase(noms.begin(), noms.end() - TAppareilsRecents::Maxi);
}
} // namespace

void AjouteNomTrie(QStringList& liste, const QString& nom) {
    auto avant = [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    };
    // The list must already be sorted in this same case-insensitive order. lower_bound then lands
    // on the first name not before nom, so a duplicate can only be at that spot. With ["alpha",
    // "Gamma"], "beta" goes in at index 1, while "ALPHA" stops at index 0 and is not added.
    const auto place = std::lower_bound(liste.begin(), liste.end(), nom, avant);
    if (place != liste.end() && place->compare(nom, Qt::CaseInsensitive) == 0) return;
    liste.insert(place, nom);
}

TAppareilsRecents LitAppareilsRecents(const QSettings& reglages) {
    TAppareilsRecents r;
    r.listeAppRecente = litBooleen(reglages.value(cleListe), true);
    bool ok = false;
    // "Nombre" is trimmed and clamped: "-3" reads no names, "100" reads N0..N15, and text that is
    // no integer reads none.
    const qlonglong n = reglages.value(cleNombre).toString().trimmed().toLongLong(&ok);
    const int nombre = ok ? int(std::clamp<qlonglong>(n, 0, TAppareilsRecents::Maxi)) : 0;
    for (int i = 0; i < nombre; ++i) {
        const QString nom = reglages.value(cleNom(i)).toString();
        // Empty entries are skipped, and the names are sorted again whatever their stored order,
        // so a hand-edited list still ends up sorted with each name once.
        if (!nom.isEmpty()) AjouteNomTrie(r.noms, nom);
    }
    return r;
}

QStringList MajAppareilsRecents(QStringList noms, const QStringList& nomsVoies) {
    borne(noms);
    // The test counts before adding. With 7 names and 2 channels the total is 9, so the
    // alphabetically first name goes and at most 8 remain once the channels are in. Empty channel
    // entries still count toward the 8, and a channel name already present is not added twice.
    if (noms.size() + nomsVoies.size() > 8 && !noms.isEmpty()) noms.removeFirst();
    for (const QString& nom : nomsVoies)
        if (!nom.isEmpty()) AjouteNomTrie(noms, nom);
    borne(noms);
    return noms;
}

void EcritAppareilsRecents(QSettings& reglages, const TAppareilsRecents& recents) {
    QStringList noms = recents.noms;
    borne(noms);
    // Names beyond the new count, left by an older longer list, would only wait to be read.
    bool ok = false;
    // The previous count decides which stale N keys go, clamped to 64 (4 × Maxi). With an old
    // count of 10 and 3 new names, N3..N9 are removed.
    const qlonglong ancien = reglages.value(cleNombre).toString().toLongLong(&ok);
    const int aEffacer =
        ok ? int(std::clamp<qlonglong>(ancien, 0, 4 * TAppareilsRecents::Maxi)) : 0;
    for (int i = int(noms.size()); i < aEffacer; ++i)
        reglages.remove(cleNom(i));
    reglages.setValue(cleNombre, QString::number(noms.size()));
    reglages.setValue(cleListe,
                      recents.listeAppRecente ? QStringLiteral("1") : QStringLiteral("0"));
    for (int i = 0; i < noms.size(); ++i)
        reglages.setValue(cleNom(i), noms[i]);
}

TReglagesClasse LitReglagesClasse(const QSettings& r) {
    TReglagesClasse c;
    const auto texte = [&r](const char* cle) {
        return r.value(QStringLiteral("Classe/") + QLatin1String(cle)).toString();
    };
    c.actif = litBooleen(r.value(QStringLiteral("Classe/Actif")), false);
    c.hote = texte("Hote");
    bool ok = false;
    const int port = texte("Port").toInt(&ok);
    // Only an integer from 1 to 65535 replaces the default port; "0", "70000" or "abc" keep it.
    if (ok && port > 0 && port <= 65535) c.port = port;
    c.banc = texte("Banc");
    c.utilisateur = texte("Utilisateur");
    c.motDePasse = texte("MotDePasse");
    c.tls = litBooleen(r.value(QStringLiteral("Classe/TLS")), false);
    c.fichierCA = texte("FichierCA");
    return c;
}

void EcritReglagesClasse(QSettings& r, const TReglagesClasse& c) {
    // Booleans are written as 1 and 0, and litBooleen reads them back whether they return as
    // numbers or as text.
    r.setValue(QStringLiteral("Classe/Actif"), c.actif ? 1 : 0);
    r.setValue(QStringLiteral("Classe/Hote"), c.hote);
    r.setValue(QStringLiteral("Classe/Port"), c.port);
    r.setValue(QStringLiteral("Classe/Banc"), c.banc);
    r.setValue(QStringLiteral("Classe/Utilisateur"), c.utilisateur);
    r.setValue(QStringLiteral("Classe/MotDePasse"), c.motDePasse);
    r.setValue(QStringLiteral("Classe/TLS"), c.tls ? 1 : 0);
    r.setValue(QStringLiteral("Classe/FichierCA"), c.fichierCA);
    // sync() comes first, so the values are on disk before the file's permissions are narrowed to
    // its owner.
    r.sync();
    QFile::setPermissions(r.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString NomBancParDefaut() {
    // Only the part before the first dot is kept, without '/', '+' and '#': "poste-3.labo.local"
    // gives "poste-3". A name made only of those characters gives "banc".
    QString nom = QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0);
    nom.remove(QLatin1Char('/')).remove(QLatin1Char('+')).remove(QLatin1Char('#'));
    return nom.isEmpty() ? QStringLiteral("banc") : nom;
}
