// Device description: reading and writing a section, the texts shown for a value, Assign.
#include "base/fichierini.h"
#include "instruments/appareil.h"

#include <QLocale>
#include <QTest>
#include <cmath>

namespace {
// Builds the settings object straight from bytes laid out as a file would hold them, so each test
// states its section text literally, line ends included, and parsing goes through the same path as
// a real file.
TFichierIni iniDe(const QByteArray& texte) {
    return TFichierIni::depuisOctets(texte);
}

// The row column picks the locale: "fr" gives French, whose decimal mark is a comma, and any other
// text gives the C locale with its point. Rows use it to show that reading does not depend on the
// mark of the running locale.
QLocale localeNommee(const QString& nom) {
    return nom == QLatin1String("fr") ? QLocale(QLocale::French) : QLocale::c();
}
} // namespace

class TstAppareil : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function and every data row. Several rows make French the process-wide
    // default locale; without this reset, later tests would format and parse numbers with a comma
    // and fail for reasons of their own.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void sectionVide_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("point") << "c";
        QTest::newRow("virgule") << "fr";
    }
    // A section with no keys at all yields the defaults below under either locale. The device name
    // is taken from the section name handed to LitIni, not from a key.
    void sectionVide() {
        QFETCH(QString, locale);
        QLocale::setDefault(localeNommee(locale));
        Tappareil a;
        a.LitIni(QStringLiteral("Rien"), iniDe("[Rien]\r\n"));
        QCOMPARE(a.NomAppareil, QStringLiteral("Rien"));
        QCOMPARE(a.Precision, 6);
        QCOMPARE(a.ValMini, 0.0);
        QCOMPARE(a.ValMaxi, 1.0);
        QCOMPARE(a.Derive, 1.0 / 140);
        QCOMPARE(a.NbreCarac, 1);
        QCOMPARE(a.DebutNombre, 0);
        QVERIFY(a.FiltrageDepassement);
        QCOMPARE(a.SymboleGrandeur, QStringLiteral("V"));
        QCOMPARE(a.UniteGrandeur, QStringLiteral("V"));
        QCOMPARE(a.nomGrandeur, QStringLiteral("Tension"));
        QCOMPARE(a.Baud, 9600);
        QCOMPARE(a.NumeroOrdre, quint8(1));
        QVERIFY(a.Demande.isEmpty());
    }

    // One key (or a few) of a section and what the description reads from it.
    void litIni_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("cles");
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QString>("attendu");
        auto ligne = [](const char* nom, const char* loc, const char* cles, const char* champ,
                        const QString& attendu) {
            QTest::newRow(nom) << QString::fromLatin1(loc) << QByteArray(cles)
                               << QString::fromLatin1(champ) << attendu;
        };
        // These three rows pin down the order number: 0 is read as 1, while 256 and 258 come back
        // as 1 and 2. That is the value modulo 256 held in a quint8, with 0 raised to 1.
        ligne("numero 0", "c", "Numero=0", "NumeroOrdre", "1");
        ligne("numero 256", "c", "Numero=256", "NumeroOrdre", "1");
        ligne("numero 258", "c", "Numero=258", "NumeroOrdre", "2");
        // With the fixed layout, a negative start is read as 1 for an instrument asked on request
        // (Continu=0), while a continuous instrument keeps -3 as written.
        ligne("fixe sur demande debut -3", "c", "Fixe=1\r\nContinu=0\r\nDebut=-3", "DebutNombre",
              "1");
        ligne("fixe continu debut -3", "c", "Fixe=1\r\nContinu=1\r\nDebut=-3", "DebutNombre", "-3");
        // The "fixe" field reports character count, line count and rank. The fixed layout keeps
        // NombreCarac=9 but leaves lines and rank at 1. The variable layout on the next row drops
        // the character count to 1 and reads the other two.
        ligne("fixe garde NombreCarac", "c", "Fixe=1\r\nNombreCarac=9\r\nNombreLigne=4\r\nNumero=3",
              "fixe", "9 1 1");
        ligne("variable", "c", "NombreCarac=9\r\nNombreLigne=4\r\nNumero=3", "fixe", "1 4 3");
        // NAN, 0 and -1 all give 0.1 with Maxi=14. That matches (14 − 0)/140, the same ratio as
        // the default 1/140 for the default range 0..1.
        ligne("derive NAN", "c", "Mini=0\r\nMaxi=14\r\nDerive=NAN", "Derive", "0.1");
        ligne("derive 0", "c", "Maxi=14\r\nDerive=0", "Derive", "0.1");
        ligne("derive -1", "c", "Maxi=14\r\nDerive=-1", "Derive", "0.1");
        // Under the French locale both the comma and the point are accepted in Derive.
        ligne("derive 0,5 locale virgule", "fr", "Derive=0,5", "Derive", "0.5");
        ligne("derive 0.5 locale virgule", "fr", "Derive=0.5", "Derive", "0.5");
        // Device files travel between machines: either mark reads under either locale.
        ligne("mini virgule locale point", "c", "Mini=-0,3\r\nMaxi=0,002", "plage", "-0.3 0.002");
        ligne("mini point locale virgule", "fr", "Mini=-0.3\r\nMaxi=0.002", "plage", "-0.3 0.002");
        // An unreadable Mini and an empty Maxi both fall back to the defaults 0 and 1.
        ligne("mini illisible", "c", "Mini=abc\r\nMaxi=", "plage", "0 1");
        // With LireCoeffUnite set, a leading m is removed whenever something follows it: mS/cm
        // gives S/cm and mol/L gives ol/L. A lone m is kept, and without the flag the next row
        // keeps mS/cm untouched.
        ligne("prefixe mS/cm", "c", "LireCoeffUnite=1\r\nUnit\xe9=mS/cm", "UniteGrandeur", "S/cm");
        ligne("prefixe mol/L", "c", "LireCoeffUnite=1\r\nUnit\xe9=mol/L", "UniteGrandeur", "ol/L");
        ligne("prefixe m seul", "c", "LireCoeffUnite=1\r\nUnit\xe9=m", "UniteGrandeur", "m");
        ligne("sans prefixe lu", "c", "Unit\xe9=mS/cm", "UniteGrandeur", "mS/cm");
        // The port is held in 16 bits: 65537 modulo 65536 gives 1.
        ligne("com sur 16 bits", "c", "Com=65537", "ComNumber", "1");
        // A parity code outside those the description accepts reads as 0, while the next row keeps
        // 2.
        ligne("parite inconnue", "c", "Parity=9", "Parite", "0");
        ligne("parite paire", "c", "Parity=2", "Parite", "2");
        ligne("separateur", "c", "S\xe9parateur=127", "SeparateurChiffre", "127");
        // Key names match whatever their case. Inside the text, names between bars become control
        // bytes, whatever their case too: SND|cr||LF| reads as SND, CR, LF.
        ligne("cles sans casse", "c", "demande=SND|cr||LF|\r\nCONTINU=1", "Demande", "SND\r\n");
        // Any non-zero integer reads as true, so Continu=5 counts.
        ligne("booleen non nul", "c", "Continu=5\r\nSTAB=1", "booleens", "1 1");
        // Help keys are numbered from 1, so keys 1, 2 and 4 fill slots 0, 1 and 3. Slot 2 stays
        // empty, which shows as the doubled bar in the joined text.
        ligne("aides 1 2 4", "c", "1=un\r\n2=deux\r\n4=quatre", "aides", "un|deux||quatre");
    }
    void litIni() {
        QFETCH(QString, locale);
        QFETCH(QByteArray, cles);
        QFETCH(QString, champ);
        QFETCH(QString, attendu);
        QLocale::setDefault(localeNommee(locale));
        Tappareil a;
        // Each row's keys are wrapped in an [App] section with CRLF line ends, as a device file
        // holds them.
        a.LitIni(QStringLiteral("App"), iniDe("[App]\r\n" + cles + "\r\n"));
        // Fifteen significant digits print a quotient such as 14/140 as 0.1 without its last-bit
        // noise, while keeping distinct values apart.
        const auto n = [](double x) { return QString::number(x, 'g', 15); };
        QString lu;
        // The champ column selects which field or fields become the compared text. Fields read
        // together are joined by spaces, so one row can check a rule that ties them.
        if (champ == QLatin1String("NumeroOrdre"))
            lu = QString::number(a.NumeroOrdre);
        else if (champ == QLatin1String("DebutNombre"))
            lu = QString::number(a.DebutNombre);
        else if (champ == QLatin1String("fixe"))
            lu = QStringLiteral("%1 %2 %3").arg(a.NbreCarac).arg(a.NbreLignes).arg(a.NumeroOrdre);
        else if (champ == QLatin1String("Derive"))
            lu = n(a.Derive);
        else if (champ == QLatin1String("plage"))
            lu = n(a.ValMini) + QLatin1Char(' ') + n(a.ValMaxi);
        else if (champ == QLatin1String("UniteGrandeur"))
            lu = a.UniteGrandeur;
        else if (champ == QLatin1String("ComNumber"))
            lu = QString::number(a.ComNumber);
        else if (champ == QLatin1String("Parite"))
            lu = QString::number(a.Parite);
        else if (champ == QLatin1String("SeparateurChiffre"))
            lu = QString::number(a.SeparateurChiffre);
        else if (champ == QLatin1String("Demande"))
            lu = QString::fromLatin1(a.Demande);
        else if (champ == QLatin1String("booleens"))
            lu = QStringLiteral("%1 %2").arg(int(a.EnvoiDirect)).arg(int(a.lectureSTAB));
        else if (champ == QLatin1String("aides"))
            lu = QStringList(a.AidePilotage.begin(), a.AidePilotage.begin() + 4).join('|');
        QCOMPARE(lu, attendu);
    }

    // The second column is the Mini line expected in the written bytes. Numbers are written with
    // the decimal mark of the locale in force when writing.
    void allerRetour_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("virgule");
        QTest::newRow("point") << "c" << QByteArray("Mini=-0.3\r\n");
        QTest::newRow("virgule") << "fr" << QByteArray("Mini=-0,3\r\n");
    }
    // Every field is set away from its default, the description is written, and it is read back
    // under both locales. The comparison then goes field by field, so a field lost in writing or
    // reading shows by name.
    void allerRetour() {
        QFETCH(QString, locale);
        QFETCH(QByteArray, virgule);
        QLocale::setDefault(localeNommee(locale));
        Tappareil a;
        // The section name must survive Windows-1252.
        a.NomAppareil = QStringLiteral("Conductimètre (mS)");
        a.LireCoeffUnite = true;
        a.LireNomUnite = true;
        a.nomGrandeur = QStringLiteral("conductivité");
        a.UniteGrandeur = QStringLiteral("S/cm");
        a.SymboleGrandeur = QStringLiteral("s");
        a.Precision = 4;
        a.ValMini = -0.3;
        a.ValMaxi = 0.002;
        a.ComNumber = 12;
        a.Baud = 2400;
        a.Parite = 2;
        a.DataBits = 7;
        a.StopBits = 2;
        a.RTSCTS = true;
        a.XonXoff = true;
        a.EnvoiDirect = true;
        // A negative start survives reading only for a continuous instrument, as the litIni rows
        // show, so EnvoiDirect is set too.
        a.DebutNombre = -7;
        a.NbreLignes = 6;
        a.NumeroOrdre = 3;
        a.Delai = 2400;
        a.SeparateurChiffre = 127;
        a.FiltrageDepassement = false;
        a.lectureSTAB = true;
        a.Demande = "S/cm";
        // The explicit length keeps every byte of the literal, including its control bytes.
        a.DemandeBis = QByteArray("\x10pH?\r", 5);
        a.ChaineInit = "99AA01\r\n";
        // The literal is split after \x02 because a hex escape takes every hex digit that follows;
        // written in one piece, 0001 would be swallowed into the escape.
        a.ChaineFin = QByteArray("\x02"
                                 "0001\x03",
                                 6);
        a.TexteVerif = "pH";
        a.NumeroVerif = 2;
        a.Derive = 0.0123456789012345;
        // Slot 2 is left empty on purpose: the check on "3=" below shows that empty help texts are
        // not written at all, since slot 2 would be key 3.
        a.AidePilotage[0] = QStringLiteral("Régler le débit à 2400");
        a.AidePilotage[1] = QStringLiteral("deux");
        a.AidePilotage[3] = QStringLiteral("quatre");

        TFichierIni ini;
        a.EcritIni(ini);
        const QByteArray octets = ini.enOctets();
        // The Mini line must appear with the writing locale's mark, point or comma.
        QVERIFY2(octets.contains(virgule), octets.constData());
        // A text without control bytes is written as it is.
        QVERIFY(octets.contains("Demande=S/cm\r\n"));
        // ChaineFin is stored under the key Deblocage, with its control bytes written as names
        // between bars.
        QVERIFY(octets.contains("Deblocage=|STX|0001|ETX|\r\n"));
        QVERIFY(!octets.contains("3="));
        // Written keys keep a fixed order, and LireCoeffUnite comes first in the section.
        QCOMPARE(ini.ReadSection(a.NomAppareil).first(), QStringLiteral("LireCoeffUnite"));

        // Read back from the bytes, as from a file, under the other locale too.
        for (const QString& lecture : {QStringLiteral("c"), QStringLiteral("fr")}) {
            // Reading uses each locale in turn, whatever locale wrote the bytes, so a file from a
            // comma machine reads on a point machine and the other way round.
            QLocale::setDefault(localeNommee(lecture));
            Tappareil b;
            b.LitIni(a.NomAppareil, TFichierIni::depuisOctets(octets));
            QCOMPARE(b.NomAppareil, a.NomAppareil);
            QCOMPARE(b.nomGrandeur, a.nomGrandeur);
            QCOMPARE(b.UniteGrandeur, a.UniteGrandeur);
            QCOMPARE(b.SymboleGrandeur, a.SymboleGrandeur);
            QCOMPARE(b.Precision, a.Precision);
            QCOMPARE(b.ValMini, a.ValMini);
            QCOMPARE(b.ValMaxi, a.ValMaxi);
            QCOMPARE(b.Derive, a.Derive);
            QCOMPARE(b.ComNumber, a.ComNumber);
            QCOMPARE(b.Baud, a.Baud);
            QCOMPARE(b.Parite, a.Parite);
            QCOMPARE(b.DataBits, a.DataBits);
            QCOMPARE(b.StopBits, a.StopBits);
            QCOMPARE(b.RTSCTS, a.RTSCTS);
            QCOMPARE(b.XonXoff, a.XonXoff);
            QCOMPARE(b.EnvoiDirect, a.EnvoiDirect);
            QCOMPARE(b.DebutNombre, a.DebutNombre);
            QCOMPARE(b.NbreLignes, a.NbreLignes);
            QCOMPARE(b.NumeroOrdre, a.NumeroOrdre);
            QCOMPARE(b.Delai, a.Delai);
            QCOMPARE(b.SeparateurChiffre, a.SeparateurChiffre);
            QCOMPARE(b.FiltrageDepassement, a.FiltrageDepassement);
            QCOMPARE(b.lectureSTAB, a.lectureSTAB);
            QCOMPARE(b.LireCoeffUnite, a.LireCoeffUnite);
            QCOMPARE(b.LireNomUnite, a.LireNomUnite);
            QCOMPARE(b.Demande, a.Demande);
            QCOMPARE(b.DemandeBis, a.DemandeBis);
            QCOMPARE(b.ChaineInit, a.ChaineInit);
            QCOMPARE(b.ChaineFin, a.ChaineFin);
            QCOMPARE(b.TexteVerif, a.TexteVerif);
            QCOMPARE(b.NumeroVerif, a.NumeroVerif);
            QCOMPARE(b.AidePilotage, a.AidePilotage);
            QCOMPARE(b.NbreCarac, 1); // variable layout
            // A fresh read leaves no initialisation pending, unlike Assign, which the assign test
            // shows setting it.
            QVERIFY(!b.InitialisationAfaire);
        }
    }

    // Symbols, units and quantity names the code page lacks come back as they were; what it
    // holds (the catalogue's ˆ and €, µ, a "?" typed on purpose) is written as before.
    void symboleAllerRetour_data() {
        // The second column is the exact text expected after Symbole= and after the unit key.
        // Greek letters outside the code page are written as their names between bars, others as
        // |U+code|, and characters the code page holds as their single byte.
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QByteArray>("ecrit");
        QTest::newRow("σ") << "σ" << QByteArray("|sigma|");
        QTest::newRow("θ") << "θ" << QByteArray("|theta|");
        QTest::newRow("Δθ") << "Δθ" << QByteArray("|Delta||theta|");
        QTest::newRow("ohm") << "kΩ" << QByteArray("k|Omega|");
        // The ohm sign is a different character from the Greek capital omega of the row above. It
        // has no name in the notation, so it is written by code point.
        QTest::newRow("signe ohm") << "\u2126" << QByteArray("|U+2126|");
        // A character beyond the basic plane is written as one code point, not as two surrogate
        // halves.
        QTest::newRow("hors plan") << "x😀" << QByteArray("x|U+1F600|");
        QTest::newRow("ˆ") << "ˆ" << QByteArray("\x88");
        QTest::newRow("€ µ ?") << "€µ?" << QByteArray("\x80\xb5?");
        // Text that already looks like the notation is written unchanged and still reads back as
        // itself.
        QTest::newRow("barres") << "a|b|CR|" << QByteArray("a|b|CR|");
    }
    // The same text goes into symbol, unit and quantity name. The written symbol and unit lines
    // are checked, then all three fields are read back.
    void symboleAllerRetour() {
        QFETCH(QString, texte);
        QFETCH(QByteArray, ecrit);
        Tappareil a;
        a.NomAppareil = QStringLiteral("Essai");
        a.SymboleGrandeur = texte;
        a.UniteGrandeur = texte;
        a.nomGrandeur = texte;
        TFichierIni ini;
        a.EcritIni(ini);
        const QByteArray octets = ini.enOctets();
        // Matching between CRLFs makes the expected text the whole value of the line, not a part
        // of it.
        QVERIFY2(octets.contains("\r\nSymbole=" + ecrit + "\r\n"), octets.constData());
        QVERIFY(octets.contains("\r\nUnit\xe9=" + ecrit + "\r\n"));
        Tappareil b;
        b.LitIni(a.NomAppareil, TFichierIni::depuisOctets(octets));
        QCOMPARE(b.SymboleGrandeur, texte);
        QCOMPARE(b.UniteGrandeur, texte);
        QCOMPARE(b.nomGrandeur, texte);
    }

    // A NaN drift is written as -1. Read back, -1 is a non-positive drift, so the "derive -1" row
    // of litIni replaces it.
    void deriveNaNEcriteMoinsUn() {
        Tappareil a;
        a.NomAppareil = QStringLiteral("X");
        a.Derive = std::nan("");
        TFichierIni ini;
        a.EcritIni(ini);
        QCOMPARE(ini.ReadString(QStringLiteral("X"), QStringLiteral("Derive"), {}),
                 QStringLiteral("-1"));
    }

    // With the coefficient on, the value is shown under the prefix that brings it to 1..1000. For
    // example 0.00146 becomes 1.46 m and -1500 becomes -1.5 k. Below nano the row stays at n with
    // 0.02, that is 2e-11 / 1e-9, and above giga it stays at G with 50. NaN shows as "?", and an
    // empty unit leaves the space.
    void texteCourant_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("coeff");
        QTest::addColumn<double>("valeur");
        QTest::addColumn<QString>("unite");
        QTest::addColumn<QString>("attendu");
        const double nan = std::nan("");
        QTest::newRow("NaN") << "c" << true << nan << "S/cm" << QStringLiteral("σ=?");
        QTest::newRow("zero") << "c" << true << 0.0 << "S/cm" << QStringLiteral("σ=0 S/cm");
        QTest::newRow("milli") << "c" << true << 0.00146 << "S/cm"
                               << QStringLiteral("σ=1.46 mS/cm");
        QTest::newRow("milli virgule")
            << "fr" << true << 0.00146 << "S/cm" << QStringLiteral("σ=1,46 mS/cm");
        QTest::newRow("micro") << "c" << true << 2.5e-6 << "S/cm" << QStringLiteral("σ=2.5 µS/cm");
        QTest::newRow("unite") << "c" << true << 12.0 << "S/cm" << QStringLiteral("σ=12 S/cm");
        QTest::newRow("kilo") << "c" << true << -1500.0 << "S/cm" << QStringLiteral("σ=-1.5 kS/cm");
        QTest::newRow("sous le nano")
            << "c" << true << 2e-11 << "S/cm" << QStringLiteral("σ=0.02 nS/cm");
        QTest::newRow("au-dela du giga")
            << "c" << true << 5e10 << "S/cm" << QStringLiteral("σ=50 GS/cm");
        QTest::newRow("sans coefficient")
            << "c" << false << 0.00146 << "S/cm" << QStringLiteral("σ=0.00146 S/cm");
        QTest::newRow("unite vide") << "c" << false << 7.0 << "" << QStringLiteral("σ=7 ");
    }
    void texteCourant() {
        QFETCH(QString, locale);
        QFETCH(bool, coeff);
        QFETCH(double, valeur);
        QFETCH(QString, unite);
        QFETCH(QString, attendu);
        QLocale::setDefault(localeNommee(locale));
        Tappareil a;
        a.SymboleGrandeur = QStringLiteral("σ");
        a.UniteGrandeur = unite;
        a.LireCoeffUnite = coeff;
        a.ValeurCourante = valeur;
        QCOMPARE(a.NomValeurUniteCourante(), attendu);
    }

    void formatApp_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("precision");
        QTest::addColumn<double>("valeur");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("NaN") << "c" << 5 << std::nan("") << "???";
        QTest::newRow("petit") << "c" << 5 << 1.5e-5 << "0.000015";
        QTest::newRow("trop petit") << "c" << 5 << 1.5e-6 << "1.5E-06";
        QTest::newRow("fixe") << "c" << 5 << 7.0123456 << "7.0123";
        QTest::newRow("virgule") << "fr" << 3 << 7.0123456 << "7,01";
        QTest::newRow("zeros ote") << "c" << 6 << 2.5 << "2.5";
        QTest::newRow("grand") << "c" << 3 << 12345.0 << "1.23E04";
    }
    void formatApp() {
        QFETCH(QString, locale);
        QFETCH(int, precision);
        QFETCH(double, valeur);
        QFETCH(QString, attendu);
        QLocale::setDefault(localeNommee(locale));
        Tappareil a;
        a.Precision = precision;
        QCOMPARE(a.FormatApp(valeur), attendu);
    }

    // The short name is the text before the first space, and it is empty when the name has no
    // space.
    void nomCourt() {
        Tappareil a;
        a.NomAppareil = QStringLiteral("Heito C320 (T)");
        QCOMPARE(a.nomCourt(), QStringLiteral("Heito"));
        a.NomAppareil = QStringLiteral("Sartorius");
        QCOMPARE(a.nomCourt(), QString());
    }

    // The target starts with a different check text and with a pending unlock, so the test shows
    // that both are overwritten. Assign copies the description, marks an initialisation pending
    // and clears the unlock.
    void assign() {
        Tappareil source;
        source.NomAppareil = QStringLiteral("Titronic Universal");
        source.Demande = "01VO\r\n";
        source.ChaineInit = "99AA01\r\n";
        source.TexteVerif = "pH";
        source.NumeroVerif = 2;
        source.Derive = 0.5;
        source.FiltrageDepassement = true;
        source.lectureSTAB = true;
        source.ValeurCourante = 4.2;
        source.AidePilotage[15] = QStringLiteral("seize");
        source.NumeroOrdre = 2;
        Tappareil cible;
        cible.TexteVerif = "mV";
        cible.DeblocageAfaire = true;
        cible.Assign(source);
        QCOMPARE(cible.NomAppareil, source.NomAppareil);
        QCOMPARE(cible.Demande, source.Demande);
        QCOMPARE(cible.NumeroOrdre, quint8(2));
        QCOMPARE(cible.AidePilotage[15], QStringLiteral("seize"));
        QVERIFY(cible.InitialisationAfaire);
        QVERIFY(!cible.DeblocageAfaire);
        // The whole description is copied: a copy checks, filters and judges stability alike.
        QCOMPARE(cible.TexteVerif, QByteArray("pH"));
        QCOMPARE(cible.NumeroVerif, 2);
        QCOMPARE(cible.Derive, 0.5);
        QVERIFY(cible.FiltrageDepassement);
        QVERIFY(cible.lectureSTAB);
        // The run-time state is not.
        QCOMPARE(cible.ValeurCourante, 0.0);
        // The target keeps its own Unite rather than the source's.
        QVERIFY(cible.Unite != source.Unite);
    }
};

// Builds main with a QCoreApplication and no GUI, then runs every private slot.
QTEST_GUILESS_MAIN(TstAppareil)
#include "tst_appareil.moc"
