/*
 * Finds the analysis programs on the PATH, turns the saved choice into one of them, and hands the
 * samples over through a dated file. ProgrammesTrouves builds the list of candidates.
 * ProgrammeChoisi picks one from that list by the id that LitChoixAnalyse read, or parses the
 * typed command through ProgrammeCommande. EnvoieVersProgramme names the file with
 * NomFichierAnalyse and picks the writer from the program's genre. It then writes the file
 * atomically, builds the command line with commandeAvec and starts the program detached.
 */
#include "exchange/programmeanalyse.h"

#include "base/dialogues.h"
#include "base/horloge.h"
#include "exchange/tableur.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace {
const QString MimeTableur = QStringLiteral("application/vnd.oasis.opendocument.spreadsheet");

// The first of the executables found on the PATH.
QString premier(std::initializer_list<const char*> noms) {
    // The order of the names is the priority: the first name found wins. For example, {"labplot2",
    // "labplot"} returns labplot2 when both are installed. When none is found the result is empty.
    for (const char* n : noms) {
        const QString chemin = QStandardPaths::findExecutable(QString::fromLatin1(n));
        if (!chemin.isEmpty()) return chemin;
    }
    return {};
}

// The desktop entry of the default application for spreadsheets, through xdg-mime.
bool ApplicationParDefaut() {
    // Both tools must exist. xdg-open is the program this entry later starts, so a query that
    // succeeds without it would offer an entry that cannot run.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return false;
    QProcess p;
    p.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), MimeTableur});
    // A query that hangs is killed after three seconds and counts as no default application, so
    // the search never waits much longer than four seconds here.
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    // Only a zero exit code with a non-blank answer counts; an empty answer means no application
    // is registered.
    return p.exitCode() == 0 && !p.readAllStandardOutput().trimmed().isEmpty();
}

bool EcritFichier(const QString& chemin, const QByteArray& octets) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves the earlier file untouched. The && chain stops at the first failure.
    QSaveFile f(chemin);
    return f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size() && f.commit();
}
} // namespace

QStringList TProgrammeAnalyse::commandeAvec(const QString& fichier) const {
    QStringList c{programme};
    // Every "%f" in every argument becomes the file. When no argument holds "%f", the file goes
    // last. For example, {"--calc"} with "f.fods" gives {programme, "--calc", "f.fods"}, and
    // {"-o", "%f"} gives {programme, "-o", "f.fods"}.
    bool place = false;
    for (const QString& a : arguments) {
        if (a.contains(QLatin1String("%f"))) place = true;
        c << QString(a).replace(QLatin1String("%f"), fichier);
    }
    if (!place) c << fichier;
    return c;
}

QString TProgrammeAnalyse::extension() const {
    // "utf8.csv" lets TypeDonnees read the file back as CSVUtf8 and not as plain CSV. Kalvento and
    // Tableur both fall to "fods".
    switch (genre) {
    case TGenreAnalyse::Traceur:
        return QStringLiteral("utf8.csv");
    case TGenreAnalyse::Gnumeric:
        return QStringLiteral("gnumeric");
    default:
        return QStringLiteral("fods");
    }
}

QList<TProgrammeAnalyse> ProgrammesTrouves(const QString& cheminKalvento) {
    QList<TProgrammeAnalyse> l;
    if (!cheminKalvento.isEmpty())
        l.append({QStringLiteral("kalvento"),
                  QStringLiteral("Kalvento"),
                  cheminKalvento,
                  {},
                  TGenreAnalyse::Kalvento});
    // localc is preferred. Only when it is absent is libreoffice or soffice used, started with
    // "--calc". Both branches use the id "calc", so the list never holds two entries with that id.
    if (QString p = premier({"localc"}); !p.isEmpty())
        l.append({QStringLiteral("calc"),
                  QStringLiteral("LibreOffice Calc"),
                  p,
                  {},
                  TGenreAnalyse::Tableur});
    else if (p = premier({"libreoffice", "soffice"}); !p.isEmpty())
        l.append({QStringLiteral("calc"),
                  QStringLiteral("LibreOffice Calc"),
                  p,
                  {QStringLiteral("--calc")},
                  TGenreAnalyse::Tableur});
    if (const QString p = premier({"gnumeric"}); !p.isEmpty())
        l.append({QStringLiteral("gnumeric"),
                  QStringLiteral("Gnumeric"),
                  p,
                  {},
                  TGenreAnalyse::Tableur});
    if (const QString p = premier({"labplot2", "labplot"}); !p.isEmpty())
        l.append(
            {QStringLiteral("labplot"), QStringLiteral("LabPlot"), p, {}, TGenreAnalyse::Traceur});
    // The program is xdg-open itself: it receives the file as its only argument and opens it with
    // the registered application.
    if (ApplicationParDefaut())
        l.append({QStringLiteral("defaut"),
                  QStringLiteral("Tableur par défaut"),
                  QStandardPaths::findExecutable(QStringLiteral("xdg-open")),
                  {},
                  TGenreAnalyse::Tableur});
    return l;
}

TProgrammeAnalyse ProgrammeCommande(const QString& commande) {
    // splitCommand honours quotes. For example, "\"/opt/my calc\" --x %f" gives the program
    // "/opt/my calc", the arguments {"--x", "%f"} and the name "my calc". A blank command gives an
    // invalid program with an empty id.
    QStringList morceaux = QProcess::splitCommand(commande);
    if (morceaux.isEmpty()) return {};
    const QString programme = morceaux.takeFirst();
    return {QStringLiteral("commande"), QFileInfo(programme).fileName(), programme, morceaux,
            TGenreAnalyse::Tableur};
}

TChoixAnalyse LitChoixAnalyse(const QSettings& reglages) {
    return {reglages.value(QStringLiteral("Analyse/Programme")).toString(),
            reglages.value(QStringLiteral("Analyse/Commande")).toString()};
}

void EcritChoixAnalyse(QSettings& reglages, const TChoixAnalyse& choix) {
    reglages.setValue(QStringLiteral("Analyse/Programme"), choix.id);
    reglages.setValue(QStringLiteral("Analyse/Commande"), choix.commande);
}

QString NomChoixAnalyse(const TChoixAnalyse& choix) {
    static const QHash<QString, QString> noms = {
        {QStringLiteral("calc"), QStringLiteral("LibreOffice Calc")},
        {QStringLiteral("gnumeric"), QStringLiteral("Gnumeric")},
        {QStringLiteral("labplot"), QStringLiteral("LabPlot")},
        {QStringLiteral("defaut"), QStringLiteral("Tableur par défaut")}};
    // Any id not in the table, including an empty or unknown one, is named "Kalvento".
    if (choix.id == QLatin1String("commande")) return ProgrammeCommande(choix.commande).nom;
    return noms.value(choix.id, QStringLiteral("Kalvento"));
}

TProgrammeAnalyse ProgrammeChoisi(const TChoixAnalyse& choix,
                                  const QList<TProgrammeAnalyse>& trouves) {
    if (choix.id == QLatin1String("commande")) return ProgrammeCommande(choix.commande);
    // With no choice the id is "kalvento". A chosen id whose program is no longer found returns an
    // invalid program.
    const QString id = choix.fait() ? choix.id : QStringLiteral("kalvento");
    for (const TProgrammeAnalyse& p : trouves)
        if (p.id == id) return p;
    return {};
}

QString NomFichierAnalyse(const QString& dossier, const QString& nomConfig,
                          const QString& extension) {
    // maintenant() counts days from 1899-12-30, and a day holds 86,400,000 ms. For example, 1.5
    // gives noon of the day after that epoch.
    const QDateTime date = QDateTime(QDate(1899, 12, 30), QTime(0, 0))
                               .addMSecs(qint64(horloge().maintenant() * 864e5));
    // completeBaseName drops the folder and only the last extension: "/x/titrage.cfg" gives
    // "titrage", and "a.b.cfg" gives "a.b". After that, "a:b" becomes "a_b".
    QString config = QFileInfo(nomConfig).completeBaseName();
    config.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")),
                   QStringLiteral("_"));
    if (config.isEmpty()) config = QStringLiteral("mesures");
    return QDir(dossier).filePath(date.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) +
                                  QLatin1Char('_') + config + QLatin1Char('.') + extension);
}

bool EnvoieVersProgramme(const TProgrammeAnalyse& programme, const TPageDonnees& acq,
                         const QString& dossier, const QString& nomConfig, QString* fichier,
                         const std::function<bool(const QString&, const QStringList&)>& lance) {
    const QString chemin = NomFichierAnalyse(dossier, nomConfig, programme.extension());
    // The path is reported before anything is written, so the caller has it even when the write
    // fails. A failure of mkpath shows up as that write error.
    if (fichier) *fichier = chemin;
    QDir().mkpath(dossier);
    const QByteArray octets = programme.genre == TGenreAnalyse::Traceur ? FichierCSVUtf8(acq)
                              : programme.genre == TGenreAnalyse::Gnumeric
                                  ? FichierGnumeric(acq, DateDonnees())
                                  : FichierODS(acq, DateDonnees());
    if (!EcritFichier(chemin, octets)) {
        dialogues().erreur(QStringLiteral("Erreur d'écriture de ") + chemin);
        return false;
    }
    // The first element is always the program, so takeFirst leaves only its arguments.
    QStringList commande = programme.commandeAvec(chemin);
    const QString executable = commande.takeFirst();
    // When lance is set it replaces startDetached, and its result alone decides the return value.
    const bool lance_ =
        lance ? lance(executable, commande) : QProcess::startDetached(executable, commande);
    if (!lance_) dialogues().message(QStringLiteral("Impossible de lancer ") + programme.nom);
    return lance_;
}
