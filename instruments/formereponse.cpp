#include "base/cp1252.h"
#include "base/utilitaires.h"
#include "instruments/appareil.h"
#include "instruments/decodage.h"
#include "instruments/unite.h"

// The shape an answer must have before its number is believed. Line noise that lands in a
// record shifts or cuts the number; what surrounds it then no longer looks like the layout the
// description promises, and the record is refused rather than read as a plausible value.
namespace {

bool chiffre(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool blanc(unsigned char c) {
    return c == ' ' || c == '\t';
}
bool finDeMot(unsigned char c) {
    return blanc(c) || c == '\r' || c == '\n' || c == ',' || c == ';';
}
bool octetPrefixe(unsigned char c) {
    return QByteArrayLiteral("pnumMkG\x7f\x81\xb5\xe6").contains(char(c));
}
// Bytes a unit text is made of (Windows-1252): letters, degree, micro, ohm, percent, slash.
bool lettreUnite(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 0xB0 || c == 0xB5 ||
           c == 0x81 || c == 0xE6 || c == '%';
}

// Sign, digits with at most one decimal mark, an optional exponent: nothing else.
bool nombreBienForme(QByteArray t, quint8 separateur) {
    if (separateur != 0) t.replace(char(separateur), QByteArray());
    t.replace(char(127), QByteArray());
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    qsizetype chiffres = 0;
    while (i < n && chiffre(uchar(t[i])))
        ++i, ++chiffres;
    if (i < n && (t[i] == '.' || t[i] == ',')) {
        ++i;
        while (i < n && chiffre(uchar(t[i])))
            ++i, ++chiffres;
    }
    if (chiffres == 0) return false;
    if (i < n && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        qsizetype exposant = 0;
        while (i < n && chiffre(uchar(t[i])))
            ++i, ++exposant;
        if (exposant == 0) return false;
    }
    return i == n;
}

// The unit word that starts S (after blanks when `apresBlancs`): a letter-like byte, then
// unit bytes, digits and ".-/".
QByteArray motUnite(const QByteArray& S, bool apresBlancs) {
    qsizetype i = 0;
    if (apresBlancs)
        while (i < S.size() && blanc(uchar(S[i])))
            ++i;
    if (i >= S.size() || !lettreUnite(uchar(S[i]))) return {};
    const qsizetype debut = i;
    while (i < S.size() && (lettreUnite(uchar(S[i])) || chiffre(uchar(S[i])) || S[i] == '/' ||
                            S[i] == '.' || S[i] == '-'))
        ++i;
    while (i > debut && (S[i - 1] == '.' || S[i - 1] == '-'))
        --i;
    return S.mid(debut, i - debut);
}

QString texteUnite(QByteArray mot) {
    // Instruments write micro as 'u' and ohm as 'U' or 'O'; the unit reader knows µ and Ω.
    QString t = depuisCp1252(mot);
    if (t.startsWith(QLatin1Char('u'))) t[0] = QChar(0x00B5);
    // Litres written in lower case ("mg/l").
    if (t.endsWith(QLatin1String("/l"))) t.back() = QLatin1Char('L');
    return t;
}

} // namespace

bool Tappareil::uniteEtrangere(const QByteArray& suite) const {
    // A unit read from the answer may change with the instrument's range or dial.
    if (LireNomUnite) return false;
    const QByteArray mot = motUnite(suite, true);
    if (mot.isEmpty()) return false;
    // A lone prefix read as such ("12.5 m" before a key), not a unit.
    if (LireCoeffUnite && mot.size() == 1 && octetPrefixe(uchar(mot[0]))) return false;
    const QString texte = texteUnite(mot);
    const auto egal = [&](const QString& a) {
        return !a.isEmpty() && texte.compare(a, Qt::CaseInsensitive) == 0;
    };
    if (egal(SymboleGrandeur) || egal(UniteGrandeur) || egal(depuisCp1252(TexteVerif)))
        return false;
    Tunite lue;
    lue.LitTexteUnite(texte);
    if (!lue.Correct || lue.FnomUnite.isEmpty()) return false;
    Tunite attendue;
    attendue.LitTexteUnite(UniteGrandeur);
    if (!attendue.Correct) return false;
    return lue.Dimension != attendue.Dimension || lue.sansDim != attendue.sansDim;
}

TLecture Tappareil::jugeForme() const {
    if (texteNombre.isEmpty() || !nombreBienForme(texteNombre, SeparateurChiffre))
        return TLecture::Illisible;
    // A number that begins right after a digit or a decimal mark is the tail of a longer one.
    if (chiffre(octetAvant) || octetAvant == '.' || octetAvant == ',' || octetAvant == 127 ||
        (SeparateurChiffre != 0 && octetAvant == SeparateurChiffre))
        return TLecture::Illisible;
    for (const char c : texteSaute)
        if (!blanc(uchar(c)) && c != '=' && c != ':' && !(lectureSTAB && lettreUnite(uchar(c))))
            return TLecture::Illisible;
    const bool prefixeLu = LireCoeffUnite || LireNomUnite;
    // The key that follows the window is the unit itself.
    if (placement != Placement::FenetreAvantCle && uniteEtrangere(texteSuite))
        return TLecture::Inattendue;
    if (placement == Placement::FenetreAvantCle) {
        // Between the number and the key: blanks, and the prefix when the description reads one.
        QByteArray reste = texteSuite;
        while (!reste.isEmpty() && blanc(uchar(reste.front())))
            reste.remove(0, 1);
        if (prefixeLu && !reste.isEmpty() && octetPrefixe(uchar(reste.front()))) reste.remove(0, 1);
        return reste.isEmpty() ? TLecture::Lue : TLecture::Illisible;
    }
    // A prefix read from the answer must stand right after the blanks that follow the number.
    if (prefixeLu) {
        qsizetype i = 0;
        while (i < texteSuite.size() && blanc(uchar(texteSuite[i])))
            ++i;
        const unsigned char c = i < texteSuite.size() ? uchar(texteSuite[i]) : 0;
        if (c != 0 && c != '\r' && c != '\n' && !lettreUnite(c) && !octetPrefixe(c))
            return TLecture::Illisible;
    }
    if (!precedentsPropres) return TLecture::Illisible;
    const auto attendu = [&](const QString& mot) {
        const auto commence = [&](const QString& u) {
            return !u.isEmpty() && mot.startsWith(u, Qt::CaseInsensitive);
        };
        return commence(UniteGrandeur) || commence(SymboleGrandeur) ||
               commence(depuisCp1252(TexteVerif)) ||
               (UniteGrandeur.startsWith(QChar(0xB0)) && commence(UniteGrandeur.mid(1))) ||
               commence(QString(QChar(0xB0)));
    };
    // The unit after a prefix read from the answer is the description's: a prefix taken from
    // noise would scale the value.
    if (LireCoeffUnite && !LireNomUnite && !UniteGrandeur.isEmpty()) {
        const QByteArray mot = motUnite(texteSuite, true);
        const bool prefixeSeul = mot.size() == 1 && octetPrefixe(uchar(mot.front()));
        if (!mot.isEmpty() && !prefixeSeul && !attendu(depuisCp1252(mot)) &&
            !(octetPrefixe(uchar(mot.front())) && attendu(depuisCp1252(mot.mid(1)))))
            return TLecture::Illisible;
    }
    // What follows the number straight away: an end of field, or the description's unit.
    if (texteSuite.isEmpty() || finDeMot(uchar(texteSuite.front()))) return TLecture::Lue;
    qsizetype fin = 0;
    while (fin < texteSuite.size() && !finDeMot(uchar(texteSuite[fin])))
        ++fin;
    const QByteArray colle = texteSuite.left(fin);
    const QString mot = texteUnite(colle);
    if (attendu(mot) || attendu(depuisCp1252(colle))) return TLecture::Lue;
    if (octetPrefixe(uchar(colle.front())) && attendu(depuisCp1252(colle.mid(1))))
        return TLecture::Lue;
    if (!TexteVerif.isEmpty() && colle.contains(TexteVerif)) return TLecture::Lue;
    return TLecture::Illisible;
}

TLecture Tappareil::verdictRefus(const QByteArray& record) const {
    // A clean record of another quantity (a number and a unit foreign to the description)
    // says that another instrument answers; anything else is noise.
    qsizetype debut = 1;
    while (debut < record.size()) {
        qsizetype fin = 0;
        ChercheNombre(record, SeparateurChiffre, debut, fin);
        if (fin <= debut) break;
        if (uniteEtrangere(record.mid(fin - 1))) return TLecture::Inattendue;
        debut = fin;
    }
    return TLecture::Illisible;
}

void Tappareil::refuse(TLecture verdict) {
    ValeurCourante = NaN;
    depassement = false;
    lecture = verdict;
}
