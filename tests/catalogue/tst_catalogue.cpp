// The built-in catalogue: its bytes, its content as the program reads it.
#include "base/cp1252.h"
#include "base/dialogues.h"
#include "base/fichierini.h"
#include "instruments/listeappareil.h"

#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

namespace {
// The modifier letter circumflex (U+02C6), which the expected names put wherever '^' stands;
// octetsDuFichier checks that it converts to the single byte 0x88 found in three raw section
// headers.
const QString chapeau = QString(QChar(0x02C6));

// Section names in the order the file holds them. They are not sorted as a whole: the index's
// devices come in byte order, so uppercase sorts before lowercase and "CRISON" precedes "Codeur
// IVO". Then BuretteTelmira, Jenway IC 7300 (A) and Index follow at the end.
QStringList ordreAttendu() {
    const QString n = QStringLiteral(
        "BAUSCH Spectronic 501/601;Bain Polystat (Bioblock);CECIL 1000 (A);CECIL 1000 (^);"
        "CONSORT C3010 (mS);CONSORT C3010 (pH);CONSORT C3010 auto (mS);CONSORT C3010 auto (pH);"
        "CONSORT C831 (mS);CONSORT C831 (mV);CONSORT C831 (pH);CONSORT K320;CRISON 2002 (T);"
        "CRISON 2002 (pH);Codeur IVO;DeltaOhm HD3405 (T);DeltaOhm HD3405 (mV);"
        "DeltaOhm HD3405 (pH);Gensis 10;Hanna HI 9017 (mV);Hanna HI 9017 (pH);"
        "Hanna HI 9032 (T);Hanna HI 9032 (mS);Hanna pH 30x (T);Hanna pH 30x (ion);"
        "Hanna pH 30x (mV);Hanna pH 30x (pH);Heito;Heito C320 (T);Heito C320 (mS);"
        "Heito MPC350 (T);Heito MPC350 (mS);Heito MPC350 (mV);Heito MPC350 (pH);Heito P310 (T);"
        "Heito P310 (mV);Heito P310 (pH);INFORLAB 4020 (mS);INFORLAB 4605;"
        "INFORLAB 5020/5030 (mV);INFORLAB 5020/5030 (pH);Jenway 4520;Jenway IC 6300 (A);"
        "Jenway IC 6300 (^);Jenway IC 6400 (A);METROHM 691 (mV);METROHM 691 (pH);"
        "MILTON Spectronic 301 (A);Meterman 38XR;Mettler SevenMulti (ions);"
        "Mettler SevenMulti (mS);Mettler SevenMulti (mV);Mettler SevenMulti (pH);"
        "Mettler Toledo S20 (mV);Mettler Toledo S20 (pH);Mettler Toledo S30 (mS);Ohaus Pioneer;"
        "Orion Star (%O2);Orion Star (C);Orion Star (O2);Orion Star (T);Orion Star (V);"
        "Orion Star (pH);Orphy GTS2 (pH);PERKIN LAMBDA 3 (A);PERKIN LAMBDA 3 (^);"
        "PERKIN Lambda 2/11 (A);Precisa 80 A/125 A;RADIOMETER CDM210;RADIOMETER PHM210 (mV);"
        "RADIOMETER PHM210 (pH);Radiometer CDM400;SAFAS S320 (A);SECOMAM S500 (A);Sartorius;"
        "Sartorius TE;Schott pH/LF 12 (G);Schott pH/LF 12 (pH);Scout Pro OHAUS;"
        "TACUSSEL LPH 230T/330T (mV);TACUSSEL LPH 230T/330T (pH);TACUSSEL PHN 130T (mV);"
        "TACUSSEL PHN 130T (pH);Titronic Basic;Titronic Universal;ULTROSPEC II (A);WTW 197;"
        "WTW 730;WTW 730 (O2 dissous);WTW Cond Level 2;WTW Oxi 597 (O2 dissous);"
        "WTW P4 (O2 dissous);WTW P4 (T G);WTW P4 (T pH);WTW P4 (mS);WTW P4 (pH);BuretteTelmira;"
        "Jenway IC 7300 (A);Index");
    // No expected name contains ';', so each piece is one name. '^' in the literal stands in for
    // the circumflex, which is replaced on the next line.
    QStringList noms = n.split(QLatin1Char(';'));
    for (QString& nom : noms)
        nom.replace(QLatin1Char('^'), chapeau);
    return noms;
}

// Keys that every indexed device section must begin with, in exactly this order. Its numbered help
// lines follow after them; indexEtCles compares each section's first keys against this list.
const QStringList clesEcritIni = {
    "LireCoeffUnite", "LireNomUnite", "Nom",           "Unité",   "Precision",
    "Mini",           "Maxi",         "Com",           "Baud",    "DataBits",
    "Parity",         "StopBits",     "RTS",           "XonXoff", "Debut",
    "NombreCarac",    "Delai",        "Fixe",          "Numero",  "NombreLigne",
    "Séparateur",     "Continu",      "FiltreDepasse", "Demande", "DemandeBis",
    "Initialisation", "Deblocage",    "Symbole",       "Derive",  "TexteVerif",
    "NumVerif"};
} // namespace

// Each slot reads the built-in catalogue afresh, either as raw bytes through TFichierIni or
// through a TModuleAppareils pointed at a device file that does not exist.
class TestCatalogue : public QObject {
    Q_OBJECT

    QTemporaryDir dossier;
    // The path lies in a subfolder that is never created, so loading finds no device file and must
    // build the list from the built-in catalogue. Returns null when loading fails, so each caller
    // can QVERIFY the result.
    std::unique_ptr<TModuleAppareils> chargeCatalogue() {
        auto module = std::make_unique<TModuleAppareils>(dossier.filePath("absent/TELMIRA.INI"));
        if (!module->ChargeAppareils()) return nullptr;
        return module;
    }

private Q_SLOTS:
    // Standard paths in test mode and QSettings redirected to the temporary folder keep the user's
    // real settings out of every slot. Scripted dialogues replace interactive ones for the whole
    // run.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dossier.path());
        installeDialogues(std::make_unique<DialoguesScriptes>());
    }

    void octetsDuFichier() {
        const QByteArray octets = catalogueEmbarque();
        QVERIFY(!octets.isEmpty());
        // No UTF-8 byte-order mark: the catalogue is single-byte text, as the 0x88 and 0x80 bytes
        // checked below show.
        QVERIFY(!octets.startsWith("\xEF\xBB\xBF"));
        // Every line ends with CR LF: no CR or LF stands alone.
        for (qsizetype i = 0; i < octets.size(); ++i) {
            // The bound check comes first, so a CR in the last byte fails instead of reading past
            // the end.
            if (octets[i] == '\r')
                QVERIFY2(i + 1 < octets.size() && octets[i + 1] == '\n', "CR seul");
            // i > 0 guards the look-back for an LF in the first byte.
            if (octets[i] == '\n') QVERIFY2(i > 0 && octets[i - 1] == '\r', "LF seul");
        }
        QVERIFY(octets.endsWith("\r\n"));
        QVERIFY(octets.contains("[CECIL 1000 (\x88)]\r\n"));
        QVERIFY(octets.contains("[Jenway IC 6300 (\x88)]\r\n"));
        QVERIFY(octets.contains("[PERKIN LAMBDA 3 (\x88)]\r\n"));
        // The raw file writes decimals with a comma; comptes checks that this value reads as -0.3
        // under both a comma and a point locale.
        QVERIFY(octets.contains("Mini=-0,3\r\n"));
        const TFichierIni ini = TFichierIni::depuisOctets(octets);
        // ReadSections must return sections in file order, not sorted, for this comparison to
        // hold.
        QCOMPARE(ini.ReadSections(), ordreAttendu());
        // Round trip: the name built with U+02C6 finds the section whose header holds 0x88, and
        // its symbol converts back to that same byte.
        QCOMPARE(versCp1252(ini.ReadString("CECIL 1000 (" + chapeau + ")", "Symbole", "")),
                 QByteArray("\x88"));
        QCOMPARE(versCp1252(ini.ReadString("Codeur IVO", "Symbole", "")), QByteArray("\x80"));
    }

    void indexEtCles() {
        const TFichierIni ini = TFichierIni::depuisOctets(catalogueEmbarque());
        const QStringList index = ini.ReadSection("Index");
        // The index holds 97 entries.
        QCOMPARE(index.size(), 97);
        QList<QByteArray> noms;
        for (int i = 0; i < index.size(); ++i) {
            // The index keys must be "0", "1", … in order with no gap, for example the 97th key is
            // "96".
            QCOMPARE(index[i], QString::number(i));
            // Names are kept as code-page bytes so that is_sorted checks byte order, which is the
            // order the index uses.
            noms << versCp1252(ini.ReadString("Index", index[i], ""));
        }
        QVERIFY(std::is_sorted(noms.begin(), noms.end()));
        // The burette has a section but no index entry, so it never joins the device list
        // (listeTriee checks this).
        QVERIFY(!noms.contains("BuretteTelmira"));
        int nan = 0;
        for (const QByteArray& nom : std::as_const(noms)) {
            const QString section = depuisCp1252(nom);
            const QStringList cles = ini.ReadSection(section);
            // mid(0, n) returns at most n keys, so a section with fewer keys fails the comparison
            // rather than reading out of range.
            QCOMPARE(cles.mid(0, clesEcritIni.size()), clesEcritIni);
            // Then the help lines, numbered from 1 without a gap; a few lines at least.
            const QStringList aide = cles.mid(clesEcritIni.size());
            // Help keys follow the fixed ones; each section needs 4 to 16, numbered "1" upward,
            // each text longer than 10 characters.
            QVERIFY2(aide.size() >= 4 && aide.size() <= 16, qPrintable(section));
            for (int i = 0; i < aide.size(); ++i) {
                QCOMPARE(aide[i], QString::number(i + 1));
                QVERIFY(ini.ReadString(section, aide[i], "").size() > 10);
            }
            const QString derive = ini.ReadString(section, "Derive", "");
            // Exactly one indexed section stores Derive as NAN; every other one stores "-1".
            if (derive == "NAN") {
                ++nan;
                QCOMPARE(section, QStringLiteral("Jenway IC 7300 (A)"));
            } else {
                QCOMPARE(derive, QStringLiteral("-1"));
            }
        }
        QCOMPARE(nan, 1);
        // Settings only the burette section carries; ValueExists checks that each key is present,
        // whatever its value.
        for (const char* cle : {"Mode", "VitesseInit", "TempsCarac", "TitroLine", "dVMax", "dVMin",
                                "dtMax", "sensibilite", "stabilite", "Demande", "Baud"})
            QVERIFY2(ini.ValueExists("BuretteTelmira", cle), cle);
    }

    void listeTriee() {
        auto module = chargeCatalogue();
        QVERIFY(module);
        QCOMPARE(module->listeAppareil.Count(), 97);
        // Loading from the built-in catalogue writes no device file.
        QVERIFY(!QFile::exists(module->nomFichierAppareil));
        // Strict '<' on each neighbouring pair proves the list is sorted by UTF-16 code units and
        // holds no duplicate names.
        for (int i = 1; i < 97; ++i)
            QVERIFY(module->listeAppareil[i - 1]->NomAppareil <
                    module->listeAppareil[i]->NomAppareil);
        QCOMPARE(module->listeAppareil.First()->NomAppareil,
                 QStringLiteral("BAUSCH Spectronic 501/601"));
        QCOMPARE(module->listeAppareil[1]->NomAppareil, QStringLiteral("Bain Polystat (Bioblock)"));
        QCOMPARE(module->listeAppareil.Last()->NomAppareil, QStringLiteral("WTW P4 (pH)"));
        // The catalogue's burette section is not in the device list.
        QVERIFY(!module->ChercheAppareil("BuretteTelmira"));
        // Quantity names are gathered in lowercase; "Absorbance" with a capital must not appear.
        QVERIFY(module->listeGrandeur.contains("pH"));
        QVERIFY(module->listeGrandeur.contains("conductivité"));
        QVERIFY(module->listeGrandeur.contains("absorbance"));
        QVERIFY(!module->listeGrandeur.contains("Absorbance"));
        // σ restored from the "?" and "G" the ANSI file holds; the wavelength keeps its ˆ.
        QCOMPARE(module->ChercheAppareil("CONSORT K320")->SymboleGrandeur, QStringLiteral("σ"));
        QCOMPARE(module->ChercheAppareil("Schott pH/LF 12 (G)")->SymboleGrandeur,
                 QStringLiteral("σ"));
        // A plain "s" in the catalogue stays "s"; only the entries checked just above become σ.
        QCOMPARE(module->ChercheAppareil("WTW Cond Level 2")->SymboleGrandeur, QStringLiteral("s"));
        QCOMPARE(module->ChercheAppareil("CECIL 1000 (" + chapeau + ")")->SymboleGrandeur, chapeau);
        // The raw byte 0x80 comes back as the euro sign U+20AC.
        QCOMPARE(module->ChercheAppareil("Codeur IVO")->SymboleGrandeur, QString(QChar(0x20AC)));
        QCOMPARE(module->ChercheAppareil("Jenway IC 7300 (A)")->nomGrandeur,
                 QStringLiteral("absorbance"));
        // Lookup is exact: case and a trailing space both make it miss.
        QVERIFY(module->ChercheAppareil("Heito"));
        QVERIFY(!module->ChercheAppareil("heito"));
        QVERIFY(!module->ChercheAppareil("Heito "));
    }

    // Each row runs the same totals under a comma-decimal locale and under the C locale, so
    // reading the catalogue must not depend on the default locale.
    void comptes_data() {
        QTest::addColumn<bool>("virgule");
        QTest::newRow("virgule") << true;
        QTest::newRow("point") << false;
    }
    void comptes() {
        QFETCH(bool, virgule);
        QLocale::setDefault(virgule ? QLocale(QLocale::French) : QLocale::c());
        auto module = chargeCatalogue();
        QVERIFY(module);
        int continus = 0, fixes = 0, coeff = 0, nomUnite = 0, separateur = 0;
        // Extremes start at 2^30 for minimums and 0 for maximums, so the first device replaces
        // them.
        qint32 baudMin = 1 << 30, baudMax = 0;
        int delaiMin = 1 << 30, delaiMax = 0;
        // Both start at 0, so the results hold only if some minimum is at or below 0 and some
        // maximum at or above 0; the expected -2000 and 200000 satisfy this.
        double mini = 0, maxi = 0;
        for (const auto& a : module->listeAppareil) {
            continus += a->EnvoiDirect;
            fixes += a->FormatFixe;
            coeff += a->LireCoeffUnite;
            nomUnite += a->LireNomUnite;
            // 127 in SeparateurChiffre is counted separately; nine devices carry it.
            separateur += a->SeparateurChiffre == 127;
            baudMin = std::min(baudMin, a->Baud);
            baudMax = std::max(baudMax, a->Baud);
            delaiMin = std::min<int>(delaiMin, a->Delai);
            delaiMax = std::max<int>(delaiMax, a->Delai);
            mini = std::min(mini, a->ValMini);
            maxi = std::max(maxi, a->ValMaxi);
            QVERIFY2(a->ValMini < a->ValMaxi, qPrintable(a->NomAppareil));
            // A fixed record must be long enough to hold the number where it is looked for.
            if (a->FormatFixe && a->DebutNombre > 0) QVERIFY(a->DebutNombre < a->NbreCarac);
            // The catalogue stores Derive as -1, or NAN for one device, yet each loaded device has
            // its range divided by 140. For example pH 0 to 14 gives 0.1, and 0 to 1 gives 1/140.
            // QCOMPARE on doubles allows a relative fuzz.
            QCOMPARE(a->Derive, (a->ValMaxi - a->ValMini) / 140);
        }
        QCOMPARE(continus, 29);
        QCOMPARE(fixes, 38);
        QCOMPARE(coeff, 21);
        QCOMPARE(nomUnite, 4);
        QCOMPARE(separateur, 9);
        QCOMPARE(baudMin, 600);
        QCOMPARE(baudMax, 38400);
        QCOMPARE(delaiMin, 100);
        QCOMPARE(delaiMax, 5000);
        QCOMPARE(mini, -2000.0);
        // -0.3 here is the "-0,3" seen in the raw bytes, read the same under both locales.
        QCOMPARE(module->ChercheAppareil("CECIL 1000 (A)")->ValMini, -0.3);
        QCOMPARE(module->ChercheAppareil("WTW P4 (mS)")->ValMaxi, 0.1);
        QCOMPARE(maxi, 200000.0);
        QLocale::setDefault(QLocale::c());
    }

    // Columns pack several fields into one space-separated string. QString::split keeps empty
    // parts, so two spaces leave an empty field: "absorbance A  0 3" has an empty unit. "*" marks
    // a field the row does not check.
    void entreesConnues_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("serie"); // baud, data bits, parity, stop bits, RTS, XON
        QTest::addColumn<QString>(
            "lecture"); // continu, fixe, Debut, NombreCarac, Numero, NombreLigne, Delai
        QTest::addColumn<QByteArray>("demande");
        QTest::addColumn<QString>("grandeur"); // nom, symbole, unité, mini, maxi
        QTest::addColumn<QString>("autres"); // LireCoeffUnite, LireNomUnite, Séparateur, NumVerif,
                                             // TexteVerif, Initialisation
        QTest::newRow("bausch") << "BAUSCH Spectronic 501/601"
                                << "1200 8 0 2 0 0"
                                << "0 0 * * 2 1 900" << QByteArray("SND\r\n") << "absorbance A  0 3"
                                << "0 0 0 0  ";
        QTest::newRow("cecil") << "CECIL 1000 (A)"
                               << "9600 7 2 2 1 0"
                               << "0 1 3 9 1 1 500" << QByteArray("?RPTA\r")
                               << "absorbance A  -0.3 3"
                               << "0 0 0 0  ";
        QTest::newRow("hanna") << "Hanna HI 9017 (pH)"
                               << "1200 8 0 1 0 0"
                               << "0 0 * * 1 1 500" << QByteArray("\x10Ph?\r") << "pH pH  0 14"
                               << "0 0 0 0  ";
        QTest::newRow("orion") << "Orion Star (pH)"
                               << "9600 8 0 1 0 1"
                               << "0 0 * * 9 15 5000" << QByteArray("GetMeas\r") << "pH pH  0 14"
                               << "0 0 0 0 pH ";
        QTest::newRow("consort") << "CONSORT C3010 auto (mS)"
                                 << "2400 8 0 2 0 1"
                                 << "1 0 -7 * 1 1 250" << QByteArray("S/cm")
                                 << "conductivité s S/cm 0 3"
                                 << "1 0 0 0  ";
        QTest::newRow("schott") << "Schott pH/LF 12 (pH)"
                                << "4800 8 0 1 0 0"
                                << "1 1 3 132 1 1 2000" << QByteArray("pH") << "pH pH  0 14"
                                << "1 0 0 0  ";
        QTest::newRow("sevenmulti")
            << "Mettler SevenMulti (mS)"
            << "9600 8 0 1 0 1"
            << "1 0 * * 1 3 4000" << QByteArray() << "conductivité s S/cm 0 200"
            << "1 0 0 2 S/cm ";
        QTest::newRow("ohaus") << "Ohaus Pioneer"
                               << "9600 8 0 1 1 0"
                               << "1 0 * * 1 1 500" << QByteArray() << "masse m g -20 100"
                               << "1 0 127 0  ";
        QTest::newRow("wtwp4") << "WTW P4 (mS)"
                               << "4800 8 0 1 0 0"
                               << "1 0 -7 * 1 5 2400" << QByteArray("S/cm")
                               << "conductivité σ S/cm 0 0.1"
                               << "1 1 127 0  ";
        // The request is written as two literals because a \x escape takes every hex digit that
        // follows; joined, "\x020001" would form a single escape.
        QTest::newRow("ivo") << "Codeur IVO"
                             << "9600 8 0 1 0 0"
                             << "0 1 6 12 1 1 1000"
                             << QByteArray("\x02"
                                           "0001\x03")
                             << "autre € ° 0 3"
                             << "0 0 0 0  ";
        QTest::newRow("jenway") << "Jenway IC 7300 (A)"
                                << "9600 8 0 1 1 0"
                                << "0 1 1 10 1 1 400" << QByteArray("A\r") << "absorbance A  0 1"
                                << "0 0 0 0  R\r";
        QTest::newRow("titronic") << "Titronic Universal"
                                  << "4800 7 0 1 0 0"
                                  << "0 0 * * 2 1 1000" << QByteArray("01VO\r\n")
                                  << "volume V mL 0 20"
                                  << "0 0 0 0  99AA01\r\n";
    }
    void entreesConnues() {
        QFETCH(QString, nom);
        QFETCH(QString, serie);
        QFETCH(QString, lecture);
        QFETCH(QByteArray, demande);
        QFETCH(QString, grandeur);
        QFETCH(QString, autres);
        // Static, so the catalogue loads once and serves every data row for the rest of the run.
        // If that first load fails, it stays null and each row fails at the next check.
        static std::unique_ptr<TModuleAppareils> module = chargeCatalogue();
        QVERIFY(module);
        const Tappareil* a = module->ChercheAppareil(nom);
        QVERIFY(a);
        const QStringList s = serie.split(' ');
        // The six serial settings are compared as one list, so a failure shows them all at once.
        QCOMPARE(
            QList<qint32>({a->Baud, a->DataBits, a->Parite, a->StopBits, a->RTSCTS, a->XonXoff}),
            QList<qint32>({s[0].toInt(), s[1].toInt(), s[2].toInt(), s[3].toInt(), s[4].toInt(),
                           s[5].toInt()}));
        const QStringList l = lecture.split(' ');
        QCOMPARE(a->EnvoiDirect, l[0] == "1");
        QCOMPARE(a->FormatFixe, l[1] == "1");
        // Start position and record length are checked only where the row gives a number instead
        // of "*".
        if (l[2] != "*") QCOMPARE(a->DebutNombre, l[2].toInt());
        if (l[3] != "*") QCOMPARE(a->NbreCarac, l[3].toInt());
        QCOMPARE(int(a->NumeroOrdre), l[4].toInt());
        QCOMPARE(int(a->NbreLignes), l[5].toInt());
        QCOMPARE(int(a->Delai), l[6].toInt());
        QCOMPARE(a->Demande, demande);
        const QStringList g = grandeur.split(' ');
        QCOMPARE(a->nomGrandeur, g[0]);
        QCOMPARE(a->SymboleGrandeur, g[1]);
        QCOMPARE(a->UniteGrandeur, g[2]);
        QCOMPARE(a->ValMini, g[3].toDouble());
        QCOMPARE(a->ValMaxi, g[4].toDouble());
        const QStringList o = autres.split(' ');
        QCOMPARE(a->LireCoeffUnite, o[0] == "1");
        QCOMPARE(a->LireNomUnite, o[1] == "1");
        QCOMPARE(int(a->SeparateurChiffre), o[2].toInt());
        QCOMPARE(a->NumeroVerif, o[3].toInt());
        // toLatin1 turns the expected text into bytes; the empty last fields make TexteVerif and
        // ChaineInit compare against empty byte arrays.
        QCOMPARE(a->TexteVerif, o[4].toLatin1());
        QCOMPARE(a->ChaineInit, o[5].toLatin1());
    }
};

// Runs the slots under a console application with no GUI.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
