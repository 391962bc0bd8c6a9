/*
 * Turns the raw answer in ChaineLue into ValeurCourante. SetValeurCourante clears the per-record
 * working state, then picks an extractor: ExtraitContinu for an instrument that sends on its own,
 * ExtraitFixe or ExtraitLigne for one that answers a request. The extractors fill texteNombre,
 * texteSuite, texteSaute, octetAvant, placement and precedentsPropres. jugeForme reads them to
 * accept or refuse the record's shape. ConvertitNombre then parses the number, scales it by a unit
 * prefix, records the digits and decimals seen, and feeds the stability window. Any refusal goes
 * through refuse, with verdictRefus telling noise from another instrument's record.
 */
#include "instruments/decodage.h"

#include "base/cp1252.h"
#include "base/utilitaires.h"
#include "instruments/appareil.h"
#include "instruments/stabilite.h"
#include "instruments/unite.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

// Every access to a byte goes through these helpers, so that no position given by a
// description or an answer can reach outside the text.
namespace {

constexpr char CR = 13;
constexpr char LF = 10;
constexpr char DEL = 127;

// S[i], 1-based; 0 outside the text.
unsigned char octet(const QByteArray& S, qsizetype i) {
    return i >= 1 && i <= S.size() ? static_cast<unsigned char>(S.at(i - 1)) : 0;
}

// Copy of `nombre` bytes from position `debut`: a start below 1 counts as 1 (the count is kept),
// the copy stops at the end of the text.
QByteArray copie(const QByteArray& S, qsizetype debut, qsizetype nombre) {
    // For example, copie("abcde", 4, 9) gives "de", and copie("abcde", -2, 3) gives "abc".
    if (debut < 1) debut = 1;
    if (debut > S.size() || nombre <= 0) return {};
    return S.mid(debut - 1, std::min(nombre, S.size() - debut + 1));
}

QByteArray finDepuis(const QByteArray& S, qsizetype debut) {
    return copie(S, debut, S.size());
}

// 1-based position of the first occurrence; 0 when absent or when the key is empty.
qsizetype pos(const QByteArray& cle, const QByteArray& S) {
    // indexOf returns -1 when the key is absent, so adding one yields the 0 that callers test.
    return cle.isEmpty() ? 0 : S.indexOf(cle) + 1;
}

bool chiffre(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool debutNombre(unsigned char c) {
    return chiffre(c) || c == '+' || c == '-';
}
// The thousands separator Sep and DEL may sit among the digits; ConvertitNombre strips both before
// parsing.
bool partieEntiere(unsigned char c, quint8 sep) {
    return chiffre(c) || c == DEL || c == sep;
}
// Signs and exponent letters are accepted only after the integer part, so "1.5e-3" is scanned
// whole.
bool partieFraction(unsigned char c, quint8 sep) {
    return partieEntiere(c, sep) || c == '+' || c == '-' || c == 'E' || c == 'e';
}
bool caractereUnite(unsigned char c) {
    return c == '-' || c == '.' || c == '/' || c == '1' || c == '2' || c == '3' ||
           (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 169 || c == 176;
}

// A number counted before the wanted one, ending at Fin: a field of its own, or a number and its
// unit. Noise glued to it ("1#0") would split it and shift the ranks that follow.
bool finDeChamp(const QByteArray& S, qsizetype Fin) {
    // For example, "12V 5" passes 'V' and stops true at the blank, while "1#0" stops false at '#'.
    // A digit right after the field also gives false.
    qsizetype i = Fin;
    while (i <= S.size()) {
        const unsigned char c = octet(S, i);
        if (c == ' ' || c == '\t' || c == CR || c == LF || c == ',' || c == ';' || c == 0)
            return true;
        if (chiffre(c) || !(caractereUnite(c) || c == ':' || c == '=' || c == '%')) return false;
        ++i;
    }
    return true;
}

} // namespace

qsizetype NombreCR(const QByteArray& S) {
    return S.count(CR);
}

qsizetype PosOccurrence(const QByteArray& Sous, const QByteArray& S, qsizetype N) {
    // For example, "ab" in "xabab" with N = 2 returns 5, the last byte of the second "ab";
    // occurrences never overlap because the next search starts past the previous one.
    if (Sous.isEmpty() || N < 1) return 0;
    qsizetype depuis = 0;
    for (qsizetype n = 1;; ++n) {
        const qsizetype i = S.indexOf(Sous, depuis);
        if (i < 0) return 0;
        depuis = i + Sous.size();
        if (n == N) return depuis;
    }
}

// For example, in "T=+12.5V", Debut stops on '+' (3) and Fin ends on 'V' (8), so the number is
// "+12.5". When no sign or digit exists, Debut stops on the last byte and the shape check refuses
// the one-byte text.
void ChercheNombre(const QByteArray& S, quint8 Sep, qsizetype& Debut, qsizetype& Fin) {
    const qsizetype L = S.size();
    // A start before the text (negative offsets larger than the answer) scans from its start.
    if (Debut < 1) Debut = 1;
    while (Debut < L && !debutNombre(octet(S, Debut)))
        ++Debut;
    // The first byte is taken unconditionally, which is how a leading sign enters the number.
    Fin = Debut + 1;
    while (Fin <= L && partieEntiere(octet(S, Fin), Sep))
        ++Fin;
    // Either '.' or ',' is accepted as the single decimal mark, whatever Sep is.
    if (Fin <= L && (octet(S, Fin) == ',' || octet(S, Fin) == '.')) ++Fin;
    while (Fin <= L && partieFraction(octet(S, Fin), Sep))
        ++Fin;
}

// Starts after Fin and counts the ':' or '/' marks that are each followed by two digits. For
// "12:30:05 7.01", two marks are counted and Fin becomes 8, so the next number search starts at
// the blank and finds 7.01.
void SauteHorodatage(const QByteArray& S, qsizetype& Fin) {
    const qsizetype L = S.size();
    qsizetype i = Fin + 1;
    if (i < 1) i = 1;
    while (i < L && !chiffre(octet(S, i)))
        ++i;
    // Digits that run to the end of the text are not a stamp followed by a value, so Fin is left
    // alone.
    if (i >= L) return;
    // The next byte after i, stepping over it when it exists; 0 when missing.
    const auto suivant = [&]() -> unsigned char {
        if (i + 1 > L) return 0;
        ++i;
        return octet(S, i);
    };
    int compte = 0;
    while (i < L && (chiffre(octet(S, i)) || octet(S, i) == ':' || octet(S, i) == '/')) {
        if (octet(S, i) == ':') {
            const unsigned char a = suivant();
            const unsigned char b = suivant();
            if (chiffre(a) && chiffre(b)) ++compte;
        }
        if (octet(S, i) == '/') {
            const unsigned char a = suivant();
            const unsigned char b = suivant();
            const unsigned char c = octet(S, i + 1);
            // A year that begins with 20 or 21 has its last two digits stepped over, so the whole
            // year belongs to the stamp.
            if (a == '2' && (b == '0' || b == '1') && chiffre(c)) i += 2; // four-digit year
            if (chiffre(a) && chiffre(b)) ++compte;
        }
        ++i;
    }
    // Exactly two marks are needed; a lone "12:30" counts one and is read as numbers.
    if (compte == 2) Fin = i - 1;
}

// Only one line is dropped per call, so a backlog shrinks one line at a time.
void GardeDerniereReponse(Tappareil& A) {
    if (A.EnvoiDirect && A.FormatFixe) {
        const qsizetype garde = std::max<qsizetype>(A.NbreCarac, 0);
        if (A.ChaineLue.size() > garde) A.ChaineLue = A.ChaineLue.right(garde);
    } else if (A.EnvoiDirect && NombreCR(A.ChaineLue) > A.NbreLignes) {
        A.ChaineLue.remove(0, A.ChaineLue.indexOf(CR) + 1);
    }
}

// The bounds are clamped before indexing, so a corrupted count never writes outside the array.
void Tappareil::AjouteValeurRouleau(double V) {
    if (nbreRouleau < 0) nbreRouleau = 0;
    if (nbreRouleau > tailleRouleau) nbreRouleau = tailleRouleau;
    valeurRouleau[static_cast<std::size_t>(nbreRouleau)] = V;
    ++nbreRouleau;
    // The seventh value lands in the spare slot; the shift then keeps the latest six at indexes 0
    // to 5.
    if (nbreRouleau > tailleRouleau) {
        for (int i = 0; i < tailleRouleau; ++i)
            valeurRouleau[i] = valeurRouleau[i + 1];
        nbreRouleau = tailleRouleau;
    }
}

void Tappareil::SetValeurCourante() {
    // Each field is reset so that the shape judgement sees only this record's context.
    oldValeurCourante = ValeurCourante;
    reponseStab = depuisCp1252(ChaineLue.left(4));
    texteNombre.clear();
    texteSuite.clear();
    texteSaute.clear();
    octetAvant = 0;
    placement = Placement::Libre;
    precedentsPropres = true;
    lecture = TLecture::Lue;
    // Extraction trims ChaineLue; the untouched copy serves the completeness test and
    // verdictRefus.
    const QByteArray record = ChaineLue;
    try {
        if (EnvoiDirect) {
            ExtraitContinu();
            // The verification text was not found at its expected position in what follows the
            // number.
            if (!TexteVerif.isEmpty() && NumeroVerif > 0 &&
                pos(TexteVerif, texteSuite) != NumeroVerif && ChaineLue.size() > 2) {
                // The record was cut or shifted: retry from the line after the number found.
                const qsizetype L = ChaineLue.size();
                // The search starts at the number, or at 1 when the number is absent (pos gives
                // 0).
                qsizetype p = std::max<qsizetype>(1, pos(texteNombre, ChaineLue));
                while (p < L && octet(ChaineLue, p) != CR && octet(ChaineLue, p) != LF)
                    ++p;
                if (p < L) {
                    ++p;
                    // A CR LF pair is stepped over as one line end.
                    if (octet(ChaineLue, p) == CR || octet(ChaineLue, p) == LF) ++p;
                }
                ChaineLue = finDepuis(ChaineLue, p);
                ExtraitContinu();
            }
            // Part of a record, the rest still to come: nothing to judge yet.
            const bool complet = FormatFixe ? record.size() >= std::max<qint32>(NbreCarac, 1)
                                            : NombreCR(record) >= std::max<int>(NbreLignes, 1);
            const TLecture forme = texteNombre.isEmpty() ? verdictRefus(record) : jugeForme();
            if (forme != TLecture::Lue && !complet) return;
            if (forme == TLecture::Lue && ConvertitNombre()) {
                if (FormatFixe) {
                    // The record is consumed: a fixed record entirely, a line record up to its
                    // last CR, keeping the start of the next one.
                    ChaineLue.clear();
                } else {
                    ChaineLue.remove(0, ChaineLue.lastIndexOf(CR) + 1);
                    if (ChaineLue.startsWith(LF)) ChaineLue.remove(0, 1);
                }
            } else {
                // A good shape that still fails conversion (verification failure, parse error) is
                // classified by verdictRefus on the original record.
                refuse(forme == TLecture::Lue ? verdictRefus(record) : forme);
            }
        } else {
            if (FormatFixe)
                ExtraitFixe();
            else
                ExtraitLigne();
            // In request mode, each answer is used once, whatever the outcome.
            ChaineLue.clear();
            const TLecture forme = jugeForme();
            if (forme != TLecture::Lue || !ConvertitNombre())
                refuse(forme == TLecture::Lue ? verdictRefus(record) : forme);
        }
    } catch (...) {
        // Any exception becomes an unreadable record, which keeps the no-throw promise.
        refuse(TLecture::Illisible);
    }
}

// Skips a leading time stamp, then reads the NumeroOrdre-th number. Each earlier number must end a
// field, or the rank is considered shifted.
void Tappareil::ExtraitLigne() {
    const QByteArray S = ChaineLue;
    qsizetype Fin = 0;
    SauteHorodatage(S, Fin);
    qsizetype Debut = Fin + 1;
    // A rank of 0 cannot come from a device file; it is read as the first number.
    const int rang = std::max<int>(1, NumeroOrdre);
    for (int n = 0; n < rang; ++n) {
        Debut = Fin + 1;
        ChercheNombre(S, SeparateurChiffre, Debut, Fin);
        if (n + 1 < rang && !finDeChamp(S, Fin)) precedentsPropres = false;
    }
    texteSuite = finDepuis(S, Fin);
    // When the search ran past the end of the text, the number is empty.
    texteNombre = S.size() < Debut ? QByteArray() : copie(S, Debut, Fin - Debut);
    // jugeForme uses this byte to reject a number that is the tail of a longer one.
    octetAvant = octet(S, Debut - 1);
}

void Tappareil::ExtraitFixe() {
    // A negative start counts from the end. DebutNombre -4 on a 10-byte answer gives 7, the first
    // of the last four bytes.
    qsizetype Debut =
        DebutNombre >= 0 ? qsizetype(DebutNombre) : ChaineLue.size() + qsizetype(DebutNombre) + 1;
    const qsizetype depart = std::max<qsizetype>(Debut, 1);
    qsizetype Fin = 0;
    ChercheNombre(ChaineLue, SeparateurChiffre, Debut, Fin);
    texteSuite = finDepuis(ChaineLue, Fin);
    texteNombre = copie(ChaineLue, Debut, Fin - Debut);
    // The bytes between the described position and the number actually found are judged by
    // jugeForme.
    texteSaute = copie(ChaineLue, depart, Debut - depart);
    octetAvant = octet(ChaineLue, Debut - 1);
    placement = Placement::Fixe;
}

// Three layouts are handled. Without a key, the whole buffer is searched. With a key and a
// positive DebutNombre, the number is searched from that offset after the key. Otherwise, the
// window of bytes just before the key is read.
void Tappareil::ExtraitContinu() {
    qsizetype Debut = 1;
    cleTrouvee = 0;
    texteSaute.clear();
    octetAvant = 0;
    placement = Placement::Libre;
    if (Demande.isEmpty()) {
        texteNombre = ChaineLue;
        Debut = FormatFixe ? qsizetype(DebutNombre) : 1;
    } else if (DebutNombre > 0) {
        ChercheSuivant(Demande);
        if (texteNombre.isEmpty() && !DemandeBis.isEmpty()) ChercheSuivant(DemandeBis);
        // texteNombre begins with the key, so DebutNombre counts from the key's first byte.
        Debut = DebutNombre;
    } else {
        // The dialog offers the second key in this mode too: it is tried when the first is absent.
        CherchePrecedent(Demande);
        if (texteNombre.isEmpty() && !DemandeBis.isEmpty()) CherchePrecedent(DemandeBis);
        Debut = 1;
    }
    // A window shorter than the start position yields no number: the record is either a partial or
    // refused.
    if (texteNombre.size() < Debut) {
        texteNombre.clear();
        return;
    }
    qsizetype Fin = 0;
    if (FormatFixe || NumeroOrdre <= 1) {
        // The number stands where the description puts it: after the key, or at its position.
        const qsizetype cle = Demande.isEmpty() || DebutNombre <= 0 ? 0 : cleTrouvee;
        // depart never falls inside the key, so the key's own bytes are not judged as skipped
        // noise.
        const qsizetype depart = std::max<qsizetype>({Debut, cle + 1, 1});
        ChercheNombre(texteNombre, SeparateurChiffre, Debut, Fin);
        texteSaute = copie(texteNombre, depart, Debut - depart);
        if (Demande.isEmpty() && !FormatFixe) texteSaute.clear();
        // When the number starts the window, the byte before it lies outside texteNombre; the
        // value set by CherchePrecedent is kept.
        if (octetAvant == 0 || Debut > 1) octetAvant = octet(texteNombre, Debut - 1);
        if (placement == Placement::Libre && (FormatFixe || !Demande.isEmpty()))
            placement = Placement::Fixe;
    } else {
        SauteHorodatage(texteNombre, Fin);
        for (int n = 0; n < NumeroOrdre; ++n) {
            Debut = Fin + 1;
            ChercheNombre(texteNombre, SeparateurChiffre, Debut, Fin);
            if (n + 1 < NumeroOrdre && !finDeChamp(texteNombre, Fin)) precedentsPropres = false;
        }
    }
    texteSuite = finDepuis(texteNombre, Fin);
    // texteSuite is taken before texteNombre is overwritten, since both are cut from the same
    // text.
    texteNombre = copie(texteNombre, Debut, Fin - Debut);
}

void Tappareil::ChercheSuivant(const QByteArray& K) {
    // In line mode, only the latest NbreLignes lines are kept, and a leading LF left by the cut is
    // dropped.
    if (!FormatFixe) {
        while (NombreCR(ChaineLue) > NbreLignes)
            ChaineLue.remove(0, ChaineLue.indexOf(CR) + 1);
        if (ChaineLue.startsWith(LF)) ChaineLue.remove(0, 1);
    }
    qsizetype p = pos(K, ChaineLue);
    if (p == 0) {
        texteNombre.clear();
        return;
    }
    if (FormatFixe) {
        const qsizetype seconde = PosOccurrence(K, ChaineLue, 2);
        if (seconde > 0) {
            const qsizetype d = ChaineLue.size() - seconde - K.size() + 1 - qsizetype(DebutNombre);
            // When a second key is followed by enough bytes, the text through the first key is
            // dropped, so the later record is read.
            if (d > 4) {
                ChaineLue.remove(0, p - 1 + K.size());
                p = pos(K, ChaineLue);
            }
        }
    }
    if (p > 1) {
        const QByteArray B = ChaineLue.left(p - 1);
        ChaineLue.remove(0, p - 1);
        if (FormatFixe) {
            const qsizetype m = qsizetype(NbreCarac) - ChaineLue.size();
            // A fixed record that starts mid-buffer is topped up to NbreCarac bytes with the last
            // bytes that preceded the key.
            if (m > 0) ChaineLue += copie(B, std::max<qsizetype>(1, B.size() - m + 1), m);
        }
        p = 1;
    }
    texteNombre = copie(ChaineLue, p, ChaineLue.size() - p);
    // ExtraitContinu starts its number search after these key bytes.
    cleTrouvee = K.size();
}

void Tappareil::CherchePrecedent(const QByteArray& K) {
    qsizetype p = pos(K, ChaineLue);
    if (p == 0) {
        texteNombre.clear();
        return;
    }
    // Each earlier occurrence is dropped, so the window is taken before the last key.
    while (PosOccurrence(K, ChaineLue, 2) > 0) {
        ChaineLue.remove(0, p - 1 + K.size());
        p = pos(K, ChaineLue);
    }
    const qsizetype decalage = DebutNombre;
    // For DebutNombre -6 and a key at 10, the window is bytes 4 to 9, just before the key.
    texteNombre = copie(ChaineLue, p + decalage, std::abs(decalage));
    // The window holds the number and at most a blank and a prefix before the key.
    octetAvant = octet(ChaineLue, p + decalage - 1);
    placement = Placement::FenetreAvantCle;
    cleTrouvee = K.size();
}

bool Tappareil::verificationEchoue() const {
    // NumeroVerif is the 1-based position where TexteVerif must start in what follows the number.
    // For example, TexteVerif "mV" in " mV" requires 2.
    return !TexteVerif.isEmpty() && NumeroVerif > 0 && pos(TexteVerif, texteSuite) != NumeroVerif;
}

namespace {
// Significant digits of a number as written: leading zeros do not count, trailing ones do.
qint32 chiffresSignificatifs(const QByteArray& texte) {
    // For example, "0.0120" gives 3: the leading zeros are skipped and the trailing zero counts.
    // The cap of 15 matches double precision.
    qint32 n = 0;
    for (const char c : texte) {
        if (c == 'e' || c == 'E') break;
        if (c >= '1' && c <= '9')
            ++n;
        else if (c == '0' && n > 0)
            ++n;
    }
    return std::min(n, 15);
}

// Decimals as written, less the exponent: "7.00" 2, "1.5e-3" 4, "12" 0.
qint32 decimalesEcrites(const QByteArray& texte) {
    qsizetype fin = texte.size();
    qint32 exposant = 0;
    for (qsizetype i = 0; i < texte.size(); ++i)
        if (texte[i] == 'e' || texte[i] == 'E') {
            fin = i;
            exposant = texte.mid(i + 1).trimmed().toInt();
            break;
        }
    qint32 n = 0;
    bool apresSeparateur = false;
    for (qsizetype i = 0; i < fin; ++i) {
        if (texte[i] == '.' || texte[i] == ',') {
            apresSeparateur = true;
            // Counting restarts at each mark, so only the decimals after the last '.' or ',' are
            // kept.
            n = 0;
        } else if (apresSeparateur && texte[i] >= '0' && texte[i] <= '9') {
            ++n;
        }
    }
    return n - exposant;
}
} // namespace

bool Tappareil::ConvertitNombre() {
    depassement = false;
    if (texteNombre.isEmpty() || verificationEchoue()) return false;
    double lu = NaN;
    try {
        // Thousands separators and DEL are removed, so that only the sign, digits, mark and
        // exponent reach the parser.
        texteNombre.replace(char(SeparateurChiffre), QByteArray());
        texteNombre.replace(DEL, QByteArray());
        if (texteNombre.isEmpty()) return false;
        if (SymboleGrandeur == QLatin1String("pH") && texteNombre.size() > 2 &&
            !texteNombre.contains('.') && !texteNombre.contains(',')) {
            // pH meters that print 701 for 7.01; two leading digits from 10 to 13 are 10.xx.
            bool entier = false;
            // For example, "701" gives 70, outside 10 to 13, so the result is "7.01"; "1005" gives
            // 10, so the result is "10.05".
            const int v = texteNombre.left(2).toInt(&entier);
            if (!entier) return false;
            const QByteArray sep = QString(separateurDecimal()).toLatin1();
            texteNombre.insert(v >= 10 && v <= 13 ? 2 : 1, sep);
        }
        // A trailing mark such as "12." is completed to "12.0" before parsing.
        if (texteNombre.endsWith('.')) texteNombre += '0';
        lu = LitNombre(QString::fromLatin1(texteNombre));
        // Not a number: refused, never replaced by the previous value.
        if (estNaN(lu)) return false;
        // Digits are counted before scaling, as the instrument wrote them.
        ChiffresRecus = std::max(ChiffresRecus, chiffresSignificatifs(texteNombre));
        const double facteur = LireCoeffUnite || LireNomUnite ? LitPrefixeUnite() : 1.0;
        lu *= facteur;
        // "1.20 mS" read in S has five decimals, "1.20 kΩ" in Ω none.
        const qint32 decimales = decimalesEcrites(texteNombre) -
                                 (facteur > 0 ? qint32(std::lround(std::log10(facteur))) : 0);
        DecimalesRecues = std::max(DecimalesRecues, std::clamp(decimales, 0, 15));
    } catch (...) {
        return false;
    }
    ValeurCourante = lu;
    // The window receives every parsed value, out-of-range ones included, before the range filter.
    AjouteValeurRouleau(ValeurCourante);
    if (estNaN(ValeurCourante) || ValeurCourante < ValMini || ValeurCourante > ValMaxi) {
        // With filtering, an out-of-range value becomes NaN but still counts as read; without it,
        // the value is kept and flagged.
        if (FiltrageDepassement)
            ValeurCourante = NaN;
        else
            depassement = true;
    }
    return true;
}

// Skips blanks after the number and maps one prefix byte to a factor; 'M' is taken as milli like
// 'm'. With LireNomUnite, the unit word that follows is also read.
double Tappareil::LitPrefixeUnite() {
    qsizetype i = 1;
    const qsizetype L = texteSuite.size();
    while (i <= L && (octet(texteSuite, i) == ' ' || octet(texteSuite, i) == '\t'))
        ++i;
    if (i > L) return 1;
    double f = 1;
    switch (octet(texteSuite, i)) {
    case 'p':
        f = 1e-12;
        break;
    case 'n':
        f = 1e-9;
        break;
    case 'u':
    case 127:
    case 129:
    case 181:
    case 230:
        f = 1e-6;
        break;
    case 'm':
    case 'M':
        f = 1e-3;
        break;
    case 'k':
        f = 1e3;
        break;
    case 'G':
        f = 1e9;
        break;
    default:
        break;
    }
    // The prefix byte is stepped over so that the unit name starts after it.
    if (f != 1) ++i;
    if (LireNomUnite && i <= L) {
        const qsizetype debut = i;
        while (i <= L && caractereUnite(octet(texteSuite, i)))
            ++i;
        QString texte = depuisCp1252(copie(texteSuite, debut, i - debut));
        if (!texte.isEmpty()) {
            // A leading 'U' is the instrument's way of writing ohm.
            if (texte.at(0) == QLatin1Char('U')) texte[0] = QChar(0x03A9);
            Unite->LitTexteUnite(texte);
            // UniteGrandeur changes only when the unit reader accepted the text.
            if (Unite->Correct) UniteGrandeur = Unite->FnomUnite;
        }
    }
    return f;
}
