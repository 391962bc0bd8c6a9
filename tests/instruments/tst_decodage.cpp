// Answer decoding: the scans, and SetValeurCourante on answers of the catalogue's instruments.
#include "instruments/appareil.h"
#include "instruments/decodage.h"

#include <QLocale>
#include <QTest>
#include <cmath>

// Registers qsizetype with the meta-type system so that it can travel inside a QVariant.
Q_DECLARE_METATYPE(qsizetype)

namespace {
// "Cle=valeur;..." applied to a description, so that each row states only what it changes.
void configure(Tappareil& a, const QString& reglages) {
    // Empty pieces are skipped, so a trailing ';', as in the "large" prefix of valeur_data, is
    // harmless.
    for (const QString& r : reglages.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // A piece without '=' gives -1 here. left(-1) and mid(0) then both return the whole piece,
        // which becomes the key.
        const qsizetype egal = r.indexOf(QLatin1Char('='));
        const QString cle = r.left(egal);
        const QString v = r.mid(egal + 1);
        // Byte-valued fields take the Latin-1 bytes of the value. Integer fields go through toInt,
        // so any non-zero number sets a flag.
        const QByteArray octets = v.toLatin1();
        if (cle == QLatin1String("continu"))
            a.EnvoiDirect = v.toInt();
        else if (cle == QLatin1String("fixe"))
            a.FormatFixe = v.toInt();
        else if (cle == QLatin1String("debut"))
            a.DebutNombre = v.toInt();
        else if (cle == QLatin1String("carac"))
            a.NbreCarac = v.toInt();
        else if (cle == QLatin1String("numero"))
            a.NumeroOrdre = quint8(v.toInt());
        else if (cle == QLatin1String("lignes"))
            a.NbreLignes = quint8(v.toInt());
        else if (cle == QLatin1String("sep"))
            a.SeparateurChiffre = quint8(v.toInt());
        else if (cle == QLatin1String("symbole"))
            a.SymboleGrandeur = v;
        else if (cle == QLatin1String("unite"))
            a.UniteGrandeur = v;
        else if (cle == QLatin1String("demande"))
            a.Demande = octets;
        else if (cle == QLatin1String("bis"))
            a.DemandeBis = octets;
        else if (cle == QLatin1String("verif"))
            a.TexteVerif = octets;
        else if (cle == QLatin1String("numverif"))
            a.NumeroVerif = v.toInt();
        else if (cle == QLatin1String("coeff"))
            a.LireCoeffUnite = v.toInt();
        else if (cle == QLatin1String("nomunite"))
            a.LireNomUnite = v.toInt();
        else if (cle == QLatin1String("mini"))
            a.ValMini = v.toDouble();
        else if (cle == QLatin1String("maxi"))
            a.ValMaxi = v.toDouble();
        else if (cle == QLatin1String("filtre"))
            a.FiltrageDepassement = v.toInt();
        else if (cle == QLatin1String("avant"))
            a.ValeurCourante = v.toDouble();
        else if (cle == QLatin1String("unite"))
            a.UniteGrandeur = v;
        else
            QFAIL(qPrintable(QStringLiteral("réglage inconnu : ") + cle));
    }
}
} // namespace

class TstDecodage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Restores the C locale after each row, because French rows and chiffresRecus make French the
    // default.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // The result is the 1-based position of the n-th occurrence, and 0 when there is none. In "pH
    // 7 pH 8" the second pH starts at 7. Occurrences do not overlap, so "aa" occurs once in "aaa",
    // and an empty key is never found.
    void posOccurrence_data() {
        QTest::addColumn<QByteArray>("sous");
        QTest::addColumn<QByteArray>("texte");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("attendu");
        QTest::newRow("premiere") << QByteArray("pH") << QByteArray("pH 7 pH 8") << 1 << 2;
        QTest::newRow("seconde") << QByteArray("pH") << QByteArray("pH 7 pH 8") << 2 << 7;
        QTest::newRow("absente") << QByteArray("pH") << QByteArray("pH 7") << 2 << 0;
        QTest::newRow("sans chevauchement") << QByteArray("aa") << QByteArray("aaa") << 2 << 0;
        QTest::newRow("cle vide") << QByteArray() << QByteArray("abc") << 1 << 0;
    }
    void posOccurrence() {
        QFETCH(QByteArray, sous);
        QFETCH(QByteArray, texte);
        QFETCH(int, n);
        QFETCH(int, attendu);
        QCOMPARE(PosOccurrence(sous, texte, n), qsizetype(attendu));
    }

    // Start position given, the number found as text, and its end.
    void chercheNombre_data() {
        // sep is an extra byte accepted among the digits, and debut is the 1-based position where
        // the search starts.
        QTest::addColumn<QByteArray>("texte");
        QTest::addColumn<int>("sep");
        QTest::addColumn<int>("debut");
        QTest::addColumn<QByteArray>("nombre");
        QTest::newRow("simple") << QByteArray("A=-0.123 ABS") << 0 << 1 << QByteArray("-0.123");
        QTest::newRow("exposant") << QByteArray("x 1.5E-03 y") << 0 << 1 << QByteArray("1.5E-03");
        // Only one decimal mark belongs to a number, so "1.2.3" stops at "1.2".
        QTest::newRow("une seule marque") << QByteArray("1.2.3") << 0 << 1 << QByteArray("1.2");
        QTest::newRow("virgule") << QByteArray("7,01 pH") << 0 << 1 << QByteArray("7,01");
        // A DEL byte among the digits stays inside the number's span.
        QTest::newRow("DEL dans les chiffres") << QByteArray("1\x7f"
                                                             "234.5")
                                               << 0 << 1
                                               << QByteArray("1\x7f"
                                                             "234.5");
        // With the space as separator, the span includes the trailing space: "1 234.5 ".
        QTest::newRow("separateur") << QByteArray("1 234.5 g") << 32 << 1 << QByteArray("1 234.5 ");
        // Without any digit, the span found is the last byte alone.
        QTest::newRow("sans chiffre: dernier octet")
            << QByteArray("AB") << 0 << 1 << QByteArray("B");
        // A start before the text is brought back to the first byte. A start past its end finds
        // nothing, as does an empty text.
        QTest::newRow("debut avant le texte") << QByteArray("12") << 0 << -40 << QByteArray("12");
        QTest::newRow("debut apres le texte") << QByteArray("12") << 0 << 9 << QByteArray();
        QTest::newRow("texte vide") << QByteArray() << 0 << 1 << QByteArray();
    }
    void chercheNombre() {
        QFETCH(QByteArray, texte);
        QFETCH(int, sep);
        QFETCH(int, debut);
        QFETCH(QByteArray, nombre);
        qsizetype d = debut, f = 0;
        ChercheNombre(texte, quint8(sep), d, f);
        // d ends on the first byte of the number and f just past it, both 1-based. So "A=-0.123
        // ABS" gives d=3 and f=9, and mid(2, 6) yields "-0.123". A d outside the text gives an
        // empty result, which lets the rows expect nothing.
        const QByteArray lu = d >= 1 && d <= texte.size() ? texte.mid(d - 1, f - d) : QByteArray();
        QCOMPARE(lu, nombre);
    }

    // fin is where the skipped time or date ends. "T 12:34:56" gives 10, so a time may follow
    // text. A time without seconds, a lone colon or a text with no stamp gives 0.
    void sauteHorodatage_data() {
        QTest::addColumn<QByteArray>("texte");
        QTest::addColumn<int>("fin");
        QTest::newRow("heure") << QByteArray("12:34:56 7.01") << 8;
        QTest::newRow("heure tronquee") << QByteArray("12:34 7.01") << 0;
        QTest::newRow("date") << QByteArray("12/03/2012 25.0") << 10;
        QTest::newRow("date courte") << QByteArray("12/03/12 25.0") << 8;
        QTest::newRow("apres un texte") << QByteArray("T 12:34:56 7.01") << 10;
        QTest::newRow("sans horodatage") << QByteArray("pH 7.01") << 0;
        QTest::newRow("deux-points en fin") << QByteArray("1:") << 0;
        QTest::newRow("vide") << QByteArray() << 0;
    }
    void sauteHorodatage() {
        QFETCH(QByteArray, texte);
        QFETCH(int, fin);
        qsizetype f = 0;
        SauteHorodatage(texte, f);
        QCOMPARE(f, qsizetype(fin));
    }

    // Only CR bytes count, so the CRLF pair counts once: two in this text.
    void nombreCR() { QCOMPARE(NombreCR("a\rb\r\nc"), qsizetype(2)); }

    // The three formats differ. FormatApp shows Precision significant digits without trailing
    // zeros, FormatMesure writes every significant digit sent, and FormatAffiche also keeps the
    // decimals sent: 7.00 stays "7.00" there.
    void chiffresRecus_data() {
        QTest::addColumn<QString>("reglages");
        QTest::addColumn<QByteArrayList>("reponses");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("affiche");
        QTest::addColumn<QString>("ecrit");
        QTest::addColumn<QString>("grille");
        auto ligne = [](const char* nom, const char* reglages, const QByteArrayList& reponses,
                        int precision, const char* affiche, const char* ecrit, const char* grille) {
            QTest::newRow(nom) << QString::fromLatin1(reglages) << reponses << precision
                               << QString::fromLatin1(affiche) << QString::fromLatin1(ecrit)
                               << QString::fromLatin1(grille);
        };
        ligne("pH 10.99", "symbole=pH;maxi=14", {"10.99\r"}, 3, "11", "10.99", "10.99");
        // An answer without a mark is scaled down when above the pH maximum: 1099 exceeds 14 and
        // becomes 10.99, with the same three texts as the dotted answer.
        ligne("pH sans point", "symbole=pH;maxi=14", {"1099\r"}, 3, "11", "10.99", "10.99");
        ligne("pH 7.00", "symbole=pH;maxi=14", {"7.00\r"}, 3, "7", "7", "7.00");
        ligne("pH 700", "symbole=pH;maxi=14", {"700\r"}, 3, "7", "7", "7.00");
        ligne("7.00 apres 10.99", "symbole=pH;maxi=14", {"10.99\r", "7.00\r"}, 3, "7", "7", "7.00");
        ligne("zero", "symbole=pH;maxi=14", {"0.00\r"}, 3, "0", "0", "0.00");
        // The most digits of the run count: a shorter answer after a longer one keeps them.
        ligne("le plus long garde", "maxi=1000", {"0.01234\r", "2.5\r"}, 2, "2.5", "2.5", "2.500");
        // An instrument that changes its range keeps its significant digits, not its decimals.
        ligne("calibre change", "maxi=1000", {"1.234\r", "12.30\r"}, 3, "12.3", "12.3", "12.30");
        // Leading zeros are not significant: 0.001236 shows as 0.0012 at precision 2 but is
        // written in full.
        ligne("zeros de tete", "maxi=1", {"0.001236\r"}, 2, "0.0012", "0.001236", "0.001236");
        ligne("precision suffit", "maxi=1000", {"21.5\r"}, 5, "21.5", "21.5", "21.5");
        // The exponent is applied, and the grid keeps the three significant digits of 1.50:
        // 0.00150.
        ligne("exposant", "maxi=1", {"1.50E-3\r"}, 2, "0.0015", "0.0015", "0.00150");
        // The prefix of the answer scales the value: 1.20 mV gives 0.0012, and the grid keeps
        // three significant digits, 0.00120.
        ligne("prefixe milli", "coeff=1;maxi=1", {"1.20 mV\r"}, 3, "0.0012", "0.0012", "0.00120");
        ligne("prefixe kilo", "coeff=1;maxi=1e6", {"1.20 kV\r"}, 5, "1200", "1200", "1200");
    }
    // A value is never written with fewer significant digits than the instrument sent, nor
    // shown with fewer decimals.
    void chiffresRecus() {
        QFETCH(QString, reglages);
        QFETCH(QByteArrayList, reponses);
        QFETCH(int, precision);
        Tappareil a;
        configure(a, reglages);
        a.Precision = precision;
        // All answers go to one description in order, so the digits of earlier answers still count
        // for the formats checked below.
        for (const QByteArray& r : reponses) {
            a.ChaineLue = r;
            a.SetValeurCourante();
        }
        QTEST(a.FormatApp(a.ValeurCourante), "affiche");
        QTEST(a.FormatMesure(a.ValeurCourante), "ecrit");
        QTEST(a.FormatAffiche(a.ValeurCourante), "grille");
        // Under French the grid text must hold the same digits, with only the decimal mark
        // changed. cleanup restores the locale afterwards.
        QLocale::setDefault(QLocale::French);
        QTEST(a.FormatAffiche(a.ValeurCourante).replace(QLatin1Char(','), QLatin1Char('.')),
              "grille");
    }

    // NaN as expected value means the answer is refused. depasse is the out-of-range flag, and
    // reste is what must remain unread in ChaineLue.
    void valeur_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("reglages");
        QTest::addColumn<QByteArray>("reponse");
        QTest::addColumn<double>("attendu");
        QTest::addColumn<bool>("depasse");
        QTest::addColumn<QByteArray>("reste");
        const double nan = std::nan("");
        auto ligne = [](const char* nom, const char* loc, const char* reglages,
                        const QByteArray& reponse, double attendu, bool depasse = false,
                        const QByteArray& reste = {}) {
            QTest::newRow(nom) << QString::fromLatin1(loc) << QString::fromLatin1(reglages)
                               << reponse << attendu << depasse << reste;
        };
        // The wide range keeps range checks out of the DEL rows. Its trailing ';' lets a setting
        // be appended.
        const char* large = "mini=-1e9;maxi=1e9;";
        // Rank 2 takes the second number, so the 1 before 7.01 is passed over.
        ligne("rang 2", "c", "numero=2;maxi=14", "pH 1 7.01\r", 7.01);
        ligne("rang 2 virgule", "fr", "numero=2;maxi=14", "pH 1 7,01\r", 7.01);
        ligne("apres l'heure", "c", "maxi=100", "12:34:56 7.01\r", 7.01);
        // A time without seconds is not skipped, and the answer is refused.
        ligne("heure tronquee", "c", "maxi=100", "12:34 7.01\r", nan);
        ligne("apres la date", "c", "maxi=100", "12/03/2012 25.0\r\n", 25);
        // Rank 5 does not exist in a one-number answer: the value becomes NaN and the earlier 3 is
        // not kept.
        ligne("rang au-dela", "c", "numero=5;avant=3;maxi=14", "7.01\r", nan);
        ligne("fixe debut 3", "c", "fixe=1;debut=3;mini=-1;maxi=3", "A=-0.123 ABS", -0.123);
        ligne("fixe depuis la fin", "c", "fixe=1;debut=-6;mini=-1;maxi=3", "ABS -0.123", -0.123);
        ligne("fixe debut 0", "c", "fixe=1;debut=0;maxi=3;symbole=A", "0.5 A", 0.5);
        // A start far before the text reads from its first byte, while a start past the end, on
        // the next row, is refused. The most negative start that fits in an int still reads the
        // 0.5.
        ligne("fixe avant le debut", "c", "fixe=1;debut=-50;maxi=3;symbole=A", "0.5 A", 0.5);
        ligne("fixe au-dela de la fin", "c", "fixe=1;debut=40;maxi=3;avant=2", "0.5 A", nan);
        ligne("fixe debut extreme", "c", "fixe=1;debut=-2147483647;maxi=3", "0.5", 0.5);
        ligne("DEL", "c", large,
              "1\x7f"
              "234.5\r",
              1234.5);
        // Both the separator byte of the row and the DEL byte are dropped from the digits: 1'2,
        // DEL, 34.5 reads as 1234.5.
        ligne("DEL et separateur", "c", QByteArray(large).append("sep=39").constData(),
              "1'2\x7f"
              "34.5\r",
              1234.5);
        // The pH rows are consistent with dividing an out-of-range integer by 100, then by 1000 if
        // it is still too big. 1401/100 = 14.01 exceeds 14, so the result is 1.401, while 70 under
        // a maximum of 100 stays 70.
        ligne("pH 701", "c", "symbole=pH;maxi=14", "701\r", 7.01);
        ligne("pH 1234", "c", "symbole=pH;maxi=14", "1234\r", 12.34);
        ligne("pH 1234 virgule", "fr", "symbole=pH;maxi=14", "1234\r", 12.34);
        ligne("pH 1301", "c", "symbole=pH;maxi=14", "1301\r", 13.01);
        ligne("pH 1401", "c", "symbole=pH;maxi=14", "1401\r", 1.401);
        // WTW P4 (pH): its decimal mark is a byte 127, removed before the pH rule applies.
        ligne("pH WTW P4", "c", "continu=1;demande=pH;debut=-7;lignes=5;sep=127;symbole=pH;maxi=14",
              "  13\x7f"
              "01 pH\r\n",
              13.01);
        ligne("pH 7.01 garde", "c", "symbole=pH;maxi=14", "7.01\r", 7.01);
        ligne("pH deux octets", "c", "symbole=pH;maxi=100", "70\r", 70);
        // A sign after the digits makes the answer unreadable, and it is refused.
        ligne("pH signe", "c", "symbole=pH;mini=-14;maxi=14;avant=5", "-1-\r", nan);
        ligne("point final", "c", "maxi=100", "12.\r", 12);
        // The check text must be the numverif-th item on its own: "7.01 pH" passes, while "7.01pH"
        // glues it to the number and is refused.
        ligne("verif acceptee", "c", "verif=pH;numverif=2;maxi=14;avant=3", "7.01 pH\r", 7.01);
        ligne("verif refusee", "c", "verif=pH;numverif=2;maxi=14;avant=3", "7.01pH\r", nan);
        ligne("sans chiffre", "c", "avant=0.25", "AB\r", nan);
        ligne("reponse vide", "c", "avant=0.25", "", nan);
        // Out of range, the filter refuses the value. Without the filter, the next row keeps 15
        // and raises the out-of-range flag.
        ligne("hors plage filtre", "c", "maxi=14;filtre=1", "15\r", nan);
        ligne("hors plage garde", "c", "maxi=14;filtre=0", "15\r", 15, true);
        // A prefix read before the unit scales the value: 1.46 m gives 0.00146. The row after it
        // expects an upper-case M to scale the same way.
        ligne("prefixe lu", "c", "coeff=1;maxi=1;unite=S/cm", "1.46 mS/cm\r", 0.00146);
        ligne("prefixe M lu milli", "c", "coeff=1;maxi=1;unite=Ohm", "1.46 MOhm\r", 0.00146);
        ligne("prefixe k", "c", "coeff=1;maxi=1e6", "2\tk\r", 2000);
        ligne("prefixe micro DOS", "c", "coeff=1;maxi=1;unite=S", "5 \xe6S\r", 5e-6);
        ligne("sans prefixe", "c", "coeff=1;maxi=10;unite=S", "5 S\r", 5);
        // Not a number: refused, never replaced by the previous value.
        ligne("texte non nombre refuse", "c", "coeff=1;avant=0.002;maxi=1", "-- mS\r", nan);
        // Continuous instruments.
        ligne("continu cle apres", "c", "continu=1;demande=S/cm;debut=-7;coeff=1;lignes=6;maxi=3",
              "  1.46 mS/cm\r\n", 0.00146);
        // With two complete lines, the last value is kept.
        ligne("continu cle apres deux fois", "c", "continu=1;demande=S/cm;debut=-7;lignes=6;maxi=3",
              "  1.20  S/cm\r\n  1.46  S/cm\r\n", 1.46);
        // When the key is missing, the answer is refused but kept whole, so that later bytes can
        // complete it.
        ligne("continu cle apres absente", "c", "continu=1;demande=S/cm;debut=-7;avant=1;maxi=3",
              "  1.46 mS\r\n", nan, false, "  1.46 mS\r\n");
        ligne("continu cle avant", "c", "continu=1;fixe=1;demande=pH;debut=3;carac=14;maxi=14",
              "pH 7.01 25.0 C", 7.01);
        ligne("continu cle avant variable", "c", "continu=1;demande=pH;debut=3;maxi=14",
              "xx\rpH 7.01 25.0 C\r", 7.01);
        ligne("continu seconde cle", "c", "continu=1;demande=pX;bis=pH;debut=3;maxi=14",
              "pH 7.01 25.0 C\r", 7.01);
        ligne("continu seconde cle apres", "c", "continu=1;demande=mV;bis=pH;debut=-6;maxi=14",
              "  7.01 pH\r", 7.01);
        // Without a key, one complete line is read, and the incomplete "8" stays for later.
        ligne("continu sans cle", "c", "continu=1;lignes=1;maxi=14;symbole=pH", "7.01 pH\r\n8",
              7.01, false, "8");
        // A continuous line with no end yet leaves the value at its earlier 2 rather than NaN, and
        // consumes nothing.
        ligne("continu ligne incomplete", "c", "continu=1;avant=2;maxi=14", "AB", 2, false, "AB");
        // The first line fails the check on "S/cm" and is passed over; the second gives 1.2.
        ligne("continu verification reprise", "c",
              "continu=1;verif=S/cm;numverif=2;lignes=3;coeff=1;maxi=200", "25.0 C\r\n1.2 S/cm\r\n",
              1.2);
        ligne("continu rang 2", "c", "continu=1;numero=2;maxi=100", "12:34:56 1 7.5\r", 7.5);
    }
    void valeur() {
        QFETCH(QString, locale);
        QFETCH(QString, reglages);
        QFETCH(QByteArray, reponse);
        QFETCH(double, attendu);
        QFETCH(bool, depasse);
        QFETCH(QByteArray, reste);
        QLocale::setDefault(locale == QLatin1String("fr") ? QLocale(QLocale::French)
                                                          : QLocale::c());
        Tappareil a;
        configure(a, reglages);
        a.ChaineLue = reponse;
        a.SetValeurCourante();
        // NaN equals nothing, so it is tested with isnan. Other values go through qFuzzyCompare,
        // because a scaled value such as 1.46 × 0.001 need not be exact.
        if (std::isnan(attendu))
            QVERIFY2(std::isnan(a.ValeurCourante), qPrintable(QString::number(a.ValeurCourante)));
        else
            QVERIFY2(qFuzzyCompare(a.ValeurCourante, attendu),
                     qPrintable(QString::number(a.ValeurCourante, 'g', 17)));
        QCOMPARE(a.depassement, depasse);
        QCOMPARE(a.ChaineLue, reste);
        // In every row, reponseStab holds the first four bytes of the answer as Latin-1 text, and
        // it is empty for an empty answer.
        QCOMPARE(a.reponseStab, QString::fromLatin1(reponse.left(4)));
    }

    void uniteLue_data() {
        QTest::addColumn<bool>("coeff");
        QTest::newRow("prefixe et unite") << true;
        QTest::newRow("unite seule") << false;
    }
    // With LireNomUnite set, the unit comes from the answer. Both rows expect 0.0075 and unit V,
    // whether LireCoeffUnite is on or off.
    void uniteLue() {
        QFETCH(bool, coeff);
        Tappareil a;
        configure(a, QStringLiteral("nomunite=1;mini=-1;maxi=1;unite=S"));
        a.LireCoeffUnite = coeff;
        a.ChaineLue = "7.5 mV\r";
        a.SetValeurCourante();
        QVERIFY(qFuzzyCompare(a.ValeurCourante, 0.0075));
        QCOMPARE(a.UniteGrandeur, QStringLiteral("V"));
        a.ChaineLue = "7.5 mxyz\r";
        a.SetValeurCourante();
        QCOMPARE(a.UniteGrandeur, QStringLiteral("V")); // not a unit: kept
    }

    // A continuous stream arrives in pieces: nothing is consumed until a number is complete.
    void fluxEnMorceaux() {
        Tappareil a;
        configure(a, QStringLiteral("continu=1;demande=S/cm;debut=-7;coeff=1;lignes=2;maxi=3;"
                                    "avant=0"));
        // The number has no line end yet, so the value stays at 0, nothing is consumed and the
        // counter stays at 0.
        a.ChaineLue = "  1.4";
        a.SetValeurCourante();
        QCOMPARE(a.ValeurCourante, 0.0);
        QCOMPARE(a.ChaineLue, QByteArray("  1.4"));
        QCOMPARE(a.nbreRouleau, 0);
        // The appended bytes complete the line: the value becomes 0.00146, only the new incomplete
        // "  2." remains, the counter goes to 1, and the old value records the previous 0.
        a.ChaineLue += "6 mS/cm\r\n  2.";
        a.SetValeurCourante();
        QVERIFY(qFuzzyCompare(a.ValeurCourante, 0.00146));
        QCOMPARE(a.ChaineLue, QByteArray("  2."));
        QCOMPARE(a.nbreRouleau, 1);
        QCOMPARE(a.oldValeurCourante, 0.0);
    }

    // Requests of the three layouts always empty the answer, even a useless one.
    void surDemandeVide() {
        // The three layouts are fixed from position 3, variable, and fixed from far before the
        // start. Each is given CR, LF and two DEL bytes with no digit, and each must empty
        // ChaineLue.
        for (const char* r : {"fixe=1;debut=3", "fixe=0", "fixe=1;debut=-900"}) {
            Tappareil a;
            configure(a, QString::fromLatin1(r));
            a.ChaineLue = QByteArray("\r\n\x7f\x7f", 4);
            a.SetValeurCourante();
            QVERIFY(a.ChaineLue.isEmpty());
        }
    }
};

// Builds main with a QCoreApplication and no GUI, then runs every private slot.
QTEST_GUILESS_MAIN(TstDecodage)
#include "tst_decodage.moc"
