/*
 * Number parsing and formatting, time arithmetic on fractions of a day, and small text and path
 * helpers. LitNombre turns text into a double, accepting either decimal mark, and gives NaN for
 * anything else; LitNombreDefaut maps that NaN to the caller's default. FormatGeneral chooses
 * plain or E notation from the rounded decimal exponent that decompose extracts. FormatNombre,
 * FormatNombreFixe and FormatCourt each set its digit count, exponent width and separator. The
 * data folder path stays empty until PrepareDossierDonnees sets it.
 */
#include "base/utilitaires.h"

#include "base/cp1252.h"
#include "base/dialogues.h"

#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QVarLengthArray>
#include <cstdio>
#include <stdexcept>

QChar separateurDecimal() {
    const QString point = QLocale().decimalPoint();
    // A locale whose decimal point string is empty falls back to '.'.
    return point.isEmpty() ? QChar('.') : point.at(0);
}

QByteArray TexteEntier(qint32 n) {
    return QByteArray::number(n);
}

double LitNombre(const QString& texte) {
    // Every answer and every file value comes through here: a plain scan, no allocation.
    // Accepted, blanks around: [+-] digits [mark digits] | [+-] mark digits, then an optional
    // exponent [eE][+-]digits. The mark is the locale's separator, or the first occurrence of
    // the other one ("2,5" and "2.5" both read 2.5 in either locale).
    const QChar sep = separateurDecimal();
    const QChar autre = sep == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    // Only the first occurrence of the other mark may act as the decimal mark. With '.' as
    // separator, "1,234" reads 1.234, and "1,2,3" fails at its second comma.
    const qsizetype premierAutre = texte.indexOf(autre);
    qsizetype i = 0;
    qsizetype fin = texte.size();
    // Blanks at either end are skipped by moving the bounds; a blank inside the number makes it
    // unreadable.
    while (i < fin && texte.at(i).isSpace())
        ++i;
    while (fin > i && texte.at(fin - 1).isSpace())
        --fin;
    // c receives an ASCII copy in C form (sign, digits, '.', 'e'), so the final conversion does
    // not depend on the locale.
    QVarLengthArray<char, 64> c;
    const auto chiffres = [&] {
        const qsizetype debut = i;
        while (i < fin && texte.at(i).unicode() >= '0' && texte.at(i).unicode() <= '9')
            c.append(char(texte.at(i++).unicode()));
        return i - debut;
    };
    if (i < fin && (texte.at(i) == QLatin1Char('+') || texte.at(i) == QLatin1Char('-')))
        c.append(char(texte.at(i++).unicode()));
    qsizetype n = chiffres();
    if (i < fin && (texte.at(i) == sep || i == premierAutre)) {
        c.append('.');
        ++i;
        n += chiffres();
    }
    // A text with no digit before or after the mark gives NaN: "", "+", "." and "e5" all do, while
    // ".5" reads 0.5.
    if (n == 0) return NaN;
    if (i < fin && (texte.at(i) == QLatin1Char('e') || texte.at(i) == QLatin1Char('E'))) {
        c.append('e');
        ++i;
        if (i < fin && (texte.at(i) == QLatin1Char('+') || texte.at(i) == QLatin1Char('-')))
            c.append(char(texte.at(i++).unicode()));
        // An exponent needs digits: "2e" and "2e+" give NaN.
        if (chiffres() == 0) return NaN;
    }
    // Anything left over, as in "12 V" or "3k", makes the whole text unreadable.
    if (i != fin) return NaN;
    bool ok = false;
    const double x = QByteArray::fromRawData(c.constData(), c.size()).toDouble(&ok);
    return ok ? x : NaN;
}

double LitNombreDefaut(const QString& texte, double defaut) {
    const double x = LitNombre(texte);
    // LitNombre accepts no letters, so the "NAN" and "INF" that FormatGeneral writes read back as
    // the default.
    return estNaN(x) ? defaut : x;
}

namespace {
// Decimal digits of |x| rounded to `chiffres` significant digits, and the decimal exponent.
void decompose(double x, int chiffres, QByteArray& mantisse, int& exposant) {
    char tampon[64];
    // %e with chiffres−1 decimals rounds to chiffres significant digits. 1234.5 with 3 gives
    // "1.23e+03", that is mantisse "123" and exposant 3. 0.0012 with 7 gives "1.200000e-03",
    // reduced to "12" and −3. The exponent comes from the rounded text, so 9.9999999 with 7 digits
    // gives "1" and exponent 1.
    std::snprintf(tampon, sizeof tampon, "%.*e", chiffres - 1, std::fabs(x));
    const QByteArray t(tampon);
    const qsizetype e = t.indexOf('e');
    mantisse = t.left(e);
    mantisse.replace(".", "");
    exposant = t.mid(e + 1).toInt();
    while (mantisse.size() > 1 && mantisse.endsWith('0'))
        mantisse.chop(1);
}
} // namespace

QString FormatGeneral(double x, int chiffres, int exposantMin, QChar separateur) {
    if (estNaN(x)) return QStringLiteral("NAN");
    if (std::isinf(x)) return x > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (x == 0) return QStringLiteral("0");
    chiffres = qBound(1, chiffres, 18);
    QByteArray m;
    int e = 0;
    decompose(x, chiffres, m, e);
    QString r = x < 0 ? QStringLiteral("-") : QString();
    // Plain notation is used when the exponent lies from −5 to chiffres−1, E notation otherwise.
    // With 7 digits, 0.0012 gives "0.0012", 1200 gives "1200" with no separator and 1234.5 gives
    // "1234.5". With the same 7 digits, 1.5E7 gives "1.5E07" and 0.0000012 gives "1.2E-06".
    if (e < chiffres && e >= -5) {
        if (e < 0) {
            r += QLatin1Char('0') + QString(separateur) + QString(-e - 1, QLatin1Char('0')) +
                 QString::fromLatin1(m);
        } else if (m.size() <= e + 1) {
            r += QString::fromLatin1(m) + QString(e + 1 - m.size(), QLatin1Char('0'));
        } else {
            r +=
                QString::fromLatin1(m.left(e + 1)) + separateur + QString::fromLatin1(m.mid(e + 1));
        }
    } else {
        r += QLatin1Char(m.at(0));
        if (m.size() > 1) r += separateur + QString::fromLatin1(m.mid(1));
        r += QLatin1Char('E');
        if (e < 0) r += QLatin1Char('-');
        // Positive exponents carry no sign, and the digits are zero-padded to exposantMin.
        r += QString::number(std::abs(e)).rightJustified(exposantMin, QLatin1Char('0'));
    }
    return r;
}

QString FormatNombre(double x) {
    // NaN writes a single space; everything else gets 7 digits, two exponent digits and '.'
    // whatever the locale.
    if (estNaN(x)) return QStringLiteral(" ");
    return FormatGeneral(x, 7, 2, QLatin1Char('.'));
}

QByteArray FormatNombreFixe(int precision, int decimales, double x) {
    if (estNaN(x)) return QByteArrayLiteral(" ");
    precision = qBound(1, precision, 18);
    decimales = qBound(0, decimales, 18);
    // Infinities, and values needing more integer digits than the precision, go to E notation:
    // precision 3 and 1234 give "1.23E03".
    if (std::isinf(x) || std::fabs(x) >= std::pow(10.0, precision))
        return FormatGeneral(x, precision, 2, QLatin1Char('.')).toLatin1();
    // Rounded to the precision first, then written with the asked decimals.
    char tampon[64];
    // With precision 3, 4 decimals and 3.14159, "3.14e+00" is read back as 3.14 and then written
    // as "3.1400".
    std::snprintf(tampon, sizeof tampon, "%.*e", precision - 1, x);
    const double arrondi = std::strtod(tampon, nullptr);
    std::snprintf(tampon, sizeof tampon, "%.*f", decimales, arrondi);
    return QByteArray(tampon);
}

QString FormatCourt(double x) {
    if (estNaN(x)) return QStringLiteral(" ");
    const double a = std::fabs(x);
    // Exponents get one digit between 1E-10 and 1E10 and two outside that range: 12345 gives
    // "1.23E4", and 2.5E-12 gives "2.5E-12".
    const int exposantMin = (a < 1E-10 || a >= 1E10) ? 2 : 1;
    return FormatGeneral(x, 3, exposantMin, separateurDecimal());
}

double SecondesEnHeure(int secondes) {
    // Values outside one day throw. Inside it the result equals secondes / 86400, so 45000 s
    // (12:30:00) gives 0.5208333….
    if (secondes < 0 || secondes >= 86400)
        throw std::out_of_range("Heure incorrecte : " + std::to_string(secondes) + " s");
    const int h = secondes / 3600;
    const int m = (secondes - 3600 * h) / 60;
    const int s = secondes - 3600 * h - 60 * m;
    return (h * 3600 + m * 60 + s) / 86400.0;
}

double EcartSecondesJours(double a, double b) {
    // Whole days count too, rounded to the millisecond: a difference of 1.5 days gives 129600 s.
    return double(std::llround((a - b) * 86400000.0)) / 1000.0;
}

double EcartSecondes(double a, double b) {
    // Only the time-of-day part of the difference counts, to the millisecond.
    const double d = a - b;
    const double fraction = std::fabs(d - std::trunc(d));
    // Whole days and the sign are dropped: a − b of 2.25 and of −0.25 both give 21600 s. The
    // modulo turns a fraction that rounds to a full day into 0.
    const qint64 ms = std::llround(fraction * 86400000.0) % 86400000;
    const qint64 h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, reste = ms % 1000;
    return 3600.0 * h + 60.0 * m + s + reste / 1000.0;
}

void OrdonneMinMax(double& a, double& b) {
    // A NaN on either side forces a swap whatever the order; otherwise (5, 2) becomes (2, 5).
    if (a > b || estNaN(a) || estNaN(b)) std::swap(a, b);
    // Zero stays [0, 0], since doubling it changes nothing.
    if (a == b) {
        // Equal bounds become a range of the same sign: [3, 6] for 3, [-6, -3] for -3.
        if (a < 0)
            a = 2 * a;
        else
            b = 2 * a;
    }
}

void PrefixeEnExposant(QString& texte) {
    static const QList<QPair<QChar, QString>> table = {
        {u'y', "E-24"}, {u'z', "E-21"}, {u'a', "E-18"}, {u'f', "E-15"}, {u'p', "E-12"},
        {u'n', "E-9"},  {u'µ', "E-6"},  {u'm', "E-3"},  {u'k', "E+3"},  {u'M', "E+6"},
        {u'G', "E+9"},  {u'T', "E+12"}, {u'P', "E+15"}, {u'E', "E+18"}};
    // A single character is left alone, so a lone "m" is not replaced. Otherwise the last letter,
    // matched with its case, becomes an exponent: "4.7k" gives "4.7E+3", "2M" gives "2E+6" and
    // "2m" gives "2E-3".
    if (texte.size() < 2) return;
    const QChar dernier = texte.back();
    for (const auto& [lettre, exposant] : table) {
        if (lettre == dernier) {
            texte.chop(1);
            texte += exposant;
            return;
        }
    }
}

QString CodeGrec(const QString& texte) {
    static const QList<QPair<QChar, int>> table = {
        {u'Γ', 152}, {u'Δ', 150}, {u'Θ', 155}, {u'Λ', 153}, {u'Ξ', 158}, {u'Π', 154}, {u'Σ', 156},
        {u'Φ', 151}, {u'Ψ', 159}, {u'Ω', 157}, {u'α', 128}, {u'β', 129}, {u'γ', 134}, {u'δ', 131},
        {u'ε', 132}, {u'ζ', 149}, {u'η', 135}, {u'θ', 140}, {u'κ', 107}, {u'λ', 136}, {u'μ', 181},
        {u'ν', 138}, {u'ξ', 147}, {u'π', 139}, {u'ρ', 141}, {u'σ', 142}, {u'τ', 143}, {u'φ', 133},
        {u'χ', 130}, {u'ψ', 148}, {u'ω', 144}};
    QString r;
    r.reserve(texte.size());
    for (const QChar c : texte) {
        QChar sortie = c;
        // The first matching entry wins. Characters outside the table pass through unchanged, one
        // character for one, so the result is as long as the text.
        for (const auto& [grec, code] : table) {
            if (grec == c) {
                // The character that Windows-1252 writes as that byte.
                sortie = caractereCp1252(static_cast<unsigned char>(code));
                break;
            }
        }
        r += sortie;
    }
    return r;
}

int ValeurChiffre(QChar c) {
    // Anything but an ASCII digit gives 0, the same value as '0'.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0;
}

QString AvecBarreFinale(const QString& chemin) {
    // An empty path stays empty rather than becoming "/", while "/home/u" becomes "/home/u/".
    if (chemin.isEmpty() || chemin.endsWith(QLatin1Char('/'))) return chemin;
    return chemin + QLatin1Char('/');
}

namespace {
QString& cheminDonnees() {
    // Empty until PrepareDossierDonnees runs.
    static QString chemin;
    return chemin;
}
} // namespace

const QString& dossierDonnees() {
    return cheminDonnees();
}

void PrepareDossierDonnees() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString dossier = AvecBarreFinale(documents) + QStringLiteral("Kalvento");
    // Without a documents location, only the folder name is stored, as a relative path, and no
    // folder is created. The stored path ends with a slash, so file names can be appended to it
    // directly.
    if (!documents.isEmpty()) QDir().mkpath(dossier);
    cheminDonnees() = AvecBarreFinale(dossier);
}

bool Confirme(const QString& texte) {
    return dialogues().confirme(texte);
}
