#include "exchange/typefichier.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// Writes only when the content differs, so that an unchanged association costs nothing.
bool ecritSiChange(const QString& chemin, const QByteArray& contenu) {
    QFile ancien(chemin);
    if (ancien.open(QIODevice::ReadOnly) && ancien.readAll() == contenu) return false;
    ancien.close();
    if (!QDir().mkpath(QFileInfo(chemin).absolutePath())) return false;
    QSaveFile f(chemin);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(contenu);
    return f.commit();
}

// How the entries this program writes begin: what tells them from the user's own.
const QByteArray enteteEntree = "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Acquisition Telmira\n"
                                "Comment=Acquisition par appareils \xc3\xa0 sortie Telmira\n";
const QByteArray enteteMime = "<?xml";
const QByteArray marqueEntree = "\nMimeType=application/x-telmira-config;";
const QByteArray marqueMime = "<comment>Fichier config. ";

// Removes a file this program wrote (it begins with `entete` and holds `marque`); false when
// there was none, or it is someone else's.
bool oteSiEcritParNous(const QString& chemin, const QByteArray& entete, const QByteArray& marque) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray texte = f.read(64 * 1024);
    f.close();
    if (!texte.startsWith(entete) || !texte.contains(marque)) return false;
    return QFile::remove(chemin);
}

QString echappeXml(QString texte) {
    texte.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    texte.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    texte.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return texte;
}

void lance(const QString& outil, const QString& dossier) {
    const QString programme = QStandardPaths::findExecutable(outil);
    if (!programme.isEmpty()) QProcess::startDetached(programme, {dossier});
}
} // namespace

QString LigneExec(const QString& exe) {
    // Inside double quotes `"`, `` ` ``, `$` and `\` take a backslash; then the entry's own
    // escaping doubles every backslash, and a literal % is written %%.
    QString cite;
    for (const QChar c : exe) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') cite += QLatin1Char('\\');
        cite += c;
    }
    cite.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    cite.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + cite + QStringLiteral("\" %f");
}

bool EnregistreTypeFichier(const QString& dossierDonnees, bool majBases,
                           const QString& dossierSysteme) {
    const QString exe = QCoreApplication::applicationFilePath();
    // A path that breaks a line cannot be written in an entry.
    if (exe.isEmpty() || exe.contains(QLatin1Char('\n')) || exe.contains(QLatin1Char('\r')))
        return false;
    const QString racine =
        dossierDonnees.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            : dossierDonnees;
    if (racine.isEmpty()) return false;
    const QString base = QFileInfo(exe).fileName().section(QLatin1Char('.'), 0, 0);
    const QString dossierMime = QDir(racine).filePath(QStringLiteral("mime"));
    const QString dossierApplications = QDir(racine).filePath(QStringLiteral("applications"));
    const QString fichierMime =
        QDir(dossierMime).filePath(QStringLiteral("packages/") + base + QStringLiteral(".xml"));
    const QString fichierEntree =
        QDir(dossierApplications).filePath(base + QStringLiteral(".desktop"));
    // An installed program has its entry and type in the system's folders: a user's copy would
    // hide them, and stay behind when the package goes. The copies this program wrote (from a
    // build tree, say) are removed; anything else the user wrote is left alone.
    const QString systeme = (dossierSysteme.isEmpty() ? QFileInfo(exe).absolutePath() +
                                                            QStringLiteral("/../share/applications")
                                                      : dossierSysteme) +
                            QLatin1Char('/') + base + QStringLiteral(".desktop");
    if (QFileInfo::exists(systeme)) {
        const bool entreeOtee = oteSiEcritParNous(fichierEntree, enteteEntree, marqueEntree);
        const bool mimeOte = oteSiEcritParNous(fichierMime, enteteMime, marqueMime);
        if (majBases && mimeOte) lance(QStringLiteral("update-mime-database"), dossierMime);
        if (majBases && entreeOtee)
            lance(QStringLiteral("update-desktop-database"), dossierApplications);
        return entreeOtee || mimeOte;
    }
    const QString commentaire = QStringLiteral("Fichier config. ") + base;

    // The same type the package installs, named after this executable.
    Q_INIT_RESOURCE(bureau);
    QFile modele(QStringLiteral(":/bureau/telmira.xml"));
    if (!modele.open(QIODevice::ReadOnly)) return false;
    const QString mime =
        QString::fromUtf8(modele.readAll())
            .replace(QStringLiteral("Fichier config. telmira"), echappeXml(commentaire));
    const QString entree = QString::fromUtf8(enteteEntree) +
                           QStringLiteral("Exec=%1\n"
                                          "MimeType=%2;%3;\n"
                                          "Terminal=false\n"
                                          "Categories=Education;Science;\n")
                               .arg(LigneExec(exe), TypeMimeConfig, TypesMimeDonnees);

    const bool mimeChange = ecritSiChange(fichierMime, mime.toUtf8());
    const bool entreeChange = ecritSiChange(fichierEntree, entree.toUtf8());
    if (majBases && mimeChange) lance(QStringLiteral("update-mime-database"), dossierMime);
    if (majBases && entreeChange)
        lance(QStringLiteral("update-desktop-database"), dossierApplications);
    return mimeChange || entreeChange;
}
