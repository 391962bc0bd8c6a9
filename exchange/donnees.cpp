/*
 * Turns a page of samples into the text formats that leave the program: the analysis program's kw3
 * header and page, the txt and csv tables, and the clipboard text. Each writer goes through the
 * abscissa column and then each channel in order. It takes each channel's name and unit from its
 * instrument when there is one, and leaves them empty otherwise. kw3 numbers go through
 * FormatLocal with the user's decimal separator; the tables and clipboard use FormatNombre. Date
 * lines come from the program's clock, read as a count of days.
 */
#include "exchange/donnees.h"

#include "base/horloge.h"
#include "base/utilitaires.h"
#include "instruments/appareil.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QLocale>
#include <QTime>
#include <cmath>

namespace {
const QString crlf = QStringLiteral("\r\n");
const QChar tab = QLatin1Char('\t');

// The analysis program's file keeps the user's decimal separator.
QString FormatLocal(double x) {
    return FormatGeneral(x, 7, 2, separateurDecimal());
}

QString CheminProgramme() {
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
}

// The program's clock counts days from 1899-12-30.
QString DateHeureCourante() {
    const double jours = horloge().maintenant();
    const double entier = std::floor(jours);
    // The whole part counts days from the epoch, the fraction is the time of day: 45000.75 gives
    // the epoch plus 45000 days, and 0.75 × 86400000 = 64800000 ms, which is 18:00:00.
    const QDate date = QDate(1899, 12, 30).addDays(qint64(entier));
    const QTime heure = QTime(0, 0).addMSecs(int(std::lround((jours - entier) * 86400000.0)));
    const QLocale locale;
    // The long time format without the time zone, which a date line has no use for.
    QString formatHeure = locale.timeFormat(QLocale::LongFormat);
    // Every 't' of the format goes, then the spaces left at its ends: "HH:mm:ss t" becomes
    // "HH:mm:ss".
    formatHeure.remove(QLatin1Char('t'));
    return locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(heure, formatHeure.trimmed());
}

QString Symbole(const Tappareil* a) {
    // With no instrument, the channel's name and unit lines are empty, but they are still written,
    // so the counts stay right.
    return a ? a->SymboleGrandeur : QString();
}
QString Unite(const Tappareil* a) {
    return a ? a->UniteGrandeur : QString();
}
} // namespace

void EcritEnteteKW3(QString& texte, const TPageDonnees& acq) {
    const TEchantillons& g = acq.graphe;
    const int n = g.NbreVoies;
    const TInfosPage& page = acq.InfosPage;
    const auto ligne = [&texte](const QString& l) { texte += l + crlf; };
    ligne(QStringLiteral("MORVALDE KALVENTO WINDOWS 1.0"));
    // Names and units reach the analysis program in its own code for the Greek letters.
    ligne(QStringLiteral("£%1 NOM VAR").arg(n + 1));
    ligne(CodeGrec(g.mondeX.Nom));
    for (int v = 0; v < n; ++v)
        ligne(CodeGrec(Symbole(acq.AppareilAcq[v])));
    ligne(QStringLiteral("£%1 UNITE VAR").arg(n + 1));
    ligne(CodeGrec(g.mondeX.Unite));
    for (int v = 0; v < n; ++v)
        ligne(CodeGrec(Unite(acq.AppareilAcq[v])));
    // This block appears only when at least one of the two constants is on. It lists only those
    // that are on, first the names, then the units.
    if (page.NbreConst() > 0) {
        ligne(QStringLiteral("£%1 NOM CONST").arg(page.NbreConst()));
        if (page.Const1) ligne(CodeGrec(page.Nom1));
        if (page.Const2) ligne(CodeGrec(page.Nom2));
        ligne(QStringLiteral("£%1 UNITE CONST").arg(page.NbreConst()));
        if (page.Const1) ligne(CodeGrec(page.Unite1));
        if (page.Const2) ligne(CodeGrec(page.Unite2));
    }
    const QStringList commentaire = page.LignesCommentaire();
    if (!commentaire.isEmpty()) {
        // Each comment line is marked with a leading apostrophe.
        ligne(QStringLiteral("£%1 GRANDEURS").arg(commentaire.size()));
        for (const QString& c : commentaire)
            ligne(QLatin1Char('\'') + c);
    }
    ligne(QStringLiteral("£1 ACQUISITION"));
    ligne(CheminProgramme());
}

void EcritPageKW3(QString& texte, const TPageDonnees& acq) {
    const TEchantillons& g = acq.graphe;
    const int n = g.NbreVoies;
    const TInfosPage& page = acq.InfosPage;
    const auto ligne = [&texte](const QString& l) { texte += l + crlf; };
    ligne(QStringLiteral("£1 PAGE COMMENT"));
    ligne(QStringLiteral("Cinétique") + DateHeureCourante());
    ligne(QStringLiteral("&%1 VALEUR VAR").arg(g.NbrePoints));
    for (int i = 0; i < g.NbrePoints; ++i) {
        // Each row holds the abscissa then every channel, separated by spaces.
        QString l = FormatLocal(g.mondeX.valeur[i]);
        for (int v = 0; v < n; ++v) {
            const double y = g.mondeY[v].valeur[i];
            const Tappareil* a = acq.AppareilAcq[v];
            l += QLatin1Char(' ') + (a           ? a->FormatMesure(y)
                                     : estNaN(y) ? QStringLiteral("???")
                                                 : FormatLocal(y));
        }
        ligne(l);
    }
    if (page.NbreConst() > 0) {
        ligne(QStringLiteral("&%1 VALEUR CONST").arg(page.NbreConst()));
        if (page.Const1) ligne(page.Valeur1);
        if (page.Const2) ligne(page.Valeur2);
    }
    if (!g.ListeRepere.isEmpty()) {
        ligne(QStringLiteral("&%1 REPERE").arg(g.ListeRepere.size()));
        for (const Trepere& r : g.ListeRepere)
            ligne(FormatLocal(r.Valeur) + tab + r.Text);
    }
}

void EcritEnteteTexte(QString& texte, const TPageDonnees& acq, bool csv) {
    const TEchantillons& g = acq.graphe;
    // One line end for the whole table: LF for csv, CR LF otherwise.
    const QString fin = csv ? QStringLiteral("\n") : crlf;
    texte += g.mondeX.Nom;
    for (int v = 0; v < g.NbreVoies; ++v)
        texte += tab + Symbole(acq.AppareilAcq[v]);
    texte += fin + g.mondeX.Unite;
    for (int v = 0; v < g.NbreVoies; ++v)
        texte += tab + Unite(acq.AppareilAcq[v]);
    texte += fin;
}

QString LigneTexte(const TEchantillons& g, int i) {
    QString l = FormatNombre(g.mondeX.valeur[i]);
    for (int v = 0; v < g.NbreVoies; ++v)
        l += tab + FormatNombre(g.mondeY[v].valeur[i]);
    return l;
}

void EcritPageTexte(QString& texte, const TPageDonnees& acq, bool csv) {
    const TEchantillons& g = acq.graphe;
    const TInfosPage& page = acq.InfosPage;
    const QString fin = csv ? QStringLiteral("\n") : crlf;
    for (int i = 0; i < g.NbrePoints; ++i)
        texte += LigneTexte(g, i) + fin;
    if (!g.ListeRepere.isEmpty()) {
        // An empty line comes before the marker block.
        texte += fin + QStringLiteral("REPERE") + fin;
        for (const Trepere& r : g.ListeRepere)
            texte += FormatNombre(r.Valeur) + tab + r.Text + fin;
    }
    if (page.NbreConst() > 0) {
        texte += QStringLiteral("&%1 VALEUR CONST").arg(page.NbreConst()) + fin;
        if (page.Const1) texte += page.Valeur1 + fin;
        if (page.Const2) texte += page.Valeur2 + fin;
    }
}

QString DateDonnees() {
    return DateHeureCourante();
}

QString TexteDonnees(const TPageDonnees& acq) {
    const TEchantillons& g = acq.graphe;
    const int n = g.NbreVoies;
    // Not const, because the constant names are renamed inside the page information itself.
    TInfosPage& page = acq.InfosPage;
    const Tmonde& X = g.mondeX;
    QString texte;
    const auto ligne = [&texte](const QString& l) { texte += l + crlf; };
    ligne(CheminProgramme());
    // The comment lines joined by CR LF fill one call, so each gets its own line; no comment at
    // all still leaves one empty line.
    ligne(page.LignesCommentaire().join(crlf));
    QString noms = X.Nom, unites = X.Unite, signifs = X.Signif;
    for (int v = 0; v < n; ++v) {
        const Tappareil* a = acq.AppareilAcq[v];
        noms += tab + Symbole(a);
        unites += tab + Unite(a);
        signifs += tab + (a ? a->nomGrandeur : QString());
    }
    ligne(noms);
    ligne(unites);
    ligne(signifs);
    for (int i = 0; i < g.NbrePoints; ++i) {
        QString l = FormatNombre(X.valeur[i]);
        for (int v = 0; v < n; ++v)
            l += tab + FormatNombre(g.mondeY[v].valeur[i]);
        ligne(l);
    }
    if (page.NbreConst() > 0) {
        // The analysis program needs constant names distinct from the variable names; the
        // page information keeps the name that went out.
        const auto distinct = [&](QString& nom) {
            // The name is compared with the abscissa, then with each channel's symbol in order,
            // each time in its latest form. With abscissa "t", a constant "t" becomes "t0"; with
            // "U" as channel 2's symbol, a constant "U" becomes "U2".
            if (nom == X.Nom) nom += QLatin1Char('0');
            for (int v = 0; v < n; ++v)
                if (nom == Symbole(acq.AppareilAcq[v])) nom += QString::number(v);
            return nom;
        };
        const auto deux = [&](const QString& a, const QString& b) {
            // A tab goes between the two only when both constants are on, so a single constant
            // fills its line alone.
            return (page.Const1 ? a : QString()) +
                   (page.Const1 && page.Const2 ? QString(tab) : QString()) +
                   (page.Const2 ? b : QString());
        };
        const QString nom1 = page.Const1 ? distinct(page.Nom1) : QString();
        const QString nom2 = page.Const2 ? distinct(page.Nom2) : QString();
        // An empty line separates the samples from the three constant lines.
        ligne(QString());
        ligne(deux(nom1, nom2));
        ligne(deux(page.Unite1, page.Unite2));
        ligne(deux(page.Valeur1, page.Valeur2));
    }
    if (!g.ListeRepere.isEmpty()) {
        ligne(QStringLiteral("&%1 REPERE").arg(g.ListeRepere.size()));
        for (const Trepere& r : g.ListeRepere)
            ligne(FormatNombre(r.Valeur) + tab + r.Text);
    }
    return texte;
}
