// Every catalogue instrument, given an answer in the layout its description expects, decodes
// the value that was put in it.
#include "base/dialogues.h"
#include "base/utilitaires.h"
#include "instruments/appareil.h"
#include "instruments/decodage.h"
#include "instruments/listeappareil.h"
#include "instruments/reponsetype.h"

#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace {
// Rounds to three significant figures by going through text, for example 12.3456 to 12.3, so every
// test value has no more digits than a display can show.
double arrondi3(double x) {
    return QString::number(x, 'g', 3).toDouble();
}

// The module is built once per process. Because the file at its path never exists, it is filled
// from the catalogue and reloaded only if its list is empty. The directory is declared first, so
// it outlives the module. Fields changed on a device, such as ChaineLue, carry over between tests.
TModuleAppareils& catalogue() {
    static QTemporaryDir dossier;
    static TModuleAppareils module(dossier.filePath("absent.INI"));
    if (module.listeAppareil.isEmpty()) (void)module.ChargeAppareils();
    return module;
}
} // namespace

class TestReponseType : public QObject {
    Q_OBJECT

    QTemporaryDir reglages;

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, reglages.path());
        installeDialogues(std::make_unique<DialoguesScriptes>());
        // Checked before any data function walks the catalogue.
        QCOMPARE(catalogue().listeAppareil.Count(), 97);
    }
    // Resets the locale after every test row, including rows that end early.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // The exact bytes ReponseType must build for a device and a value. For example, 0.00146 is
    // sent as 1.46 with the milli prefix in " 1.46 mS/cm".
    void dispositions_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<double>("valeur");
        QTest::addColumn<QByteArray>("attendu");
        QTest::newRow("clé après le nombre, préfixe")
            << "WTW Cond Level 2" << 0.00146 << QByteArray(" 1.46 mS/cm\r\n\r\n\r\n\r\n\r\n\r\n");
        QTest::newRow("enregistrement fixe")
            << "CECIL 1000 (A)" << -0.123 << QByteArray("A=-0.123\r");
        QTest::newRow("séparateur 127") << "Scout Pro OHAUS" << 1234.5
                                        << QByteArray("1\x7f"
                                                      "234.5 g\r\n");
        QTest::newRow("rang 2") << "BAUSCH Spectronic 501/601" << 0.5 << QByteArray("1 0.5\r\n");
        QTest::newRow("texte de vérification")
            << "Mettler SevenMulti (mS)" << 0.0125 << QByteArray("12.5mS/cm\r\n\r\n\r\n");
        QTest::newRow("clé avant le nombre") << "Heito" << 7.01 << QByteArray("pH 7.01\r\n");
    }
    void dispositions() {
        QFETCH(QString, nom);
        QFETCH(double, valeur);
        QFETCH(QByteArray, attendu);
        const Tappareil* a = catalogue().ChercheAppareil(nom);
        QVERIFY(a);
        QCOMPARE(ReponseType(*a, valeur), attendu);
    }

    // Three kinds of value are tried. The first is 37 % of the range, so 0 to 14 gives 5.18. The
    // second is half of ValMini when it is negative. The third is 0.0037 × ValMaxi when the
    // description reads a unit factor or unit name. Each value is tried with both decimal marks.
    void toutLeCatalogue_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<double>("valeur");
        QTest::addColumn<bool>("virgule");
        for (const auto& a : catalogue().listeAppareil) {
            QList<double> valeurs{arrondi3(a->ValMini + 0.37 * (a->ValMaxi - a->ValMini))};
            if (a->ValMini < 0) valeurs << arrondi3(a->ValMini / 2);
            // Small values make the answer carry a decimal prefix.
            if (a->LireCoeffUnite || a->LireNomUnite) valeurs << arrondi3(a->ValMaxi * 0.0037);
            for (const double v : std::as_const(valeurs))
                for (const bool virgule : {true, false})
                    QTest::addRow("%s = %g %s", qPrintable(a->NomAppareil), v, virgule ? "," : ".")
                        << a->NomAppareil << v << virgule;
        }
    }
    // The answer goes through the same path as a real acquisition: ChaineLue is set,
    // ValeurCourante is NaN so that a value can only come from decoding, and then
    // SetValeurCourante runs. The tolerance is relative above 1 and absolute below.
    void toutLeCatalogue() {
        QFETCH(QString, nom);
        QFETCH(double, valeur);
        QFETCH(bool, virgule);
        QLocale::setDefault(virgule ? QLocale(QLocale::French) : QLocale::c());
        Tappareil* a = catalogue().ChercheAppareil(nom);
        QVERIFY(a);
        const QString unite = a->UniteGrandeur;
        const QByteArray reponse = ReponseType(*a, valeur);
        // The acquisition decodes once the answer is complete: so many bytes, or so many lines.
        if (a->FormatFixe)
            QVERIFY(reponse.size() >= a->NbreCarac);
        else
            QVERIFY(reponse.count('\r') >= a->NbreLignes);
        a->ChaineLue = reponse;
        a->ValeurCourante = NaN;
        a->SetValeurCourante();
        // Percent-encoding makes control bytes readable in the failure message, and keeps the
        // listed characters as they are.
        const QByteArray lisible = reponse.toPercentEncoding(" .=/-+");
        QVERIFY2(std::fabs(a->ValeurCourante - valeur) <= 1E-9 * std::max(1.0, std::fabs(valeur)),
                 qPrintable(QStringLiteral("%1 lu dans %2").arg(a->ValeurCourante).arg(lisible)));
        QVERIFY(!a->depassement);
        QCOMPARE(a->lecture, TLecture::Lue);
        // A successful read consumes the buffer, and the device's unit must stay the same.
        QVERIFY2(a->ChaineLue.isEmpty(), lisible.constData());
        QCOMPARE(a->UniteGrandeur, unite);
    }

    void bruit_data() {
        QTest::addColumn<QString>("nom");
        for (const auto& a : catalogue().listeAppareil)
            QTest::addRow("%s", qPrintable(a->NomAppareil)) << a->NomAppareil;
    }
    // One noise byte put anywhere in a valid answer: the value read is the one sent, or none.
    // Digits, blanks, signs, decimal and exponent marks are left out: inside a number of
    // variable width they make another well-formed number, which no shape can tell.
    void bruit() {
        QFETCH(QString, nom);
        Tappareil* a = catalogue().ChercheAppareil(nom);
        QVERIFY(a);
        // Whatever the answer gives back is checked against this value.
        const double valeur = arrondi3(a->ValMini + 0.37 * (a->ValMaxi - a->ValMini));
        const QByteArray propre = ReponseType(*a, valeur);
        int refusees = 0;
        for (const char bruit : QByteArrayLiteral("#X?q*\x01\xb7\xff/"))
            for (qsizetype i = 0; i <= propre.size(); ++i) {
                QByteArray r = propre;
                r.insert(i, bruit);
                // An instrument that sends on its own keeps its latest record only.
                if (a->EnvoiDirect && a->FormatFixe) r = r.right(a->NbreCarac);
                a->ChaineLue = r;
                // A value unlike the one sent, so that a read which leaves the field untouched
                // fails the check unless it gives NaN.
                a->ValeurCourante = 12345;
                a->SetValeurCourante();
                const bool refusee = estNaN(a->ValeurCourante);
                refusees += refusee;
                QVERIFY2(refusee || std::fabs(a->ValeurCourante - valeur) <=
                                        1E-9 * std::max(1.0, std::fabs(valeur)),
                         qPrintable(QStringLiteral("%1 lu dans %2")
                                        .arg(a->ValeurCourante)
                                        .arg(r.toPercentEncoding(" .=/-+"))));
                // Any reading state other than Lue must come with a refused value.
                if (a->lecture != TLecture::Lue) QVERIFY(refusee);
            }
        // At least one corrupted answer must actually be refused.
        QVERIFY(refusees > 0);
    }

    // Columns: the device that decodes, the device whose answer is sent, and a value in the
    // sender's range.
    void appareilsEchanges_data() {
        QTest::addColumn<QString>("lecteur");
        QTest::addColumn<QString>("emetteur");
        QTest::addColumn<double>("valeur");
        QTest::newRow("thermomètre sur l'oxymètre") << "WTW P4 (T G)"
                                                    << "WTW Oxi 597 (O2 dissous)" << 8.5;
        QTest::newRow("oxymètre sur le thermomètre") << "WTW Oxi 597 (O2 dissous)"
                                                     << "Heito C320 (T)" << 21.5;
        QTest::newRow("bain sur l'oxymètre") << "Bain Polystat (Bioblock)"
                                             << "INFORLAB 4605" << 8.5;
        QTest::newRow("conductimètre sur le bain") << "CONSORT C3010 (mS)"
                                                   << "Bain Polystat (Bioblock)" << 25.5;
        QTest::newRow("millivoltmètre sur le conductimètre") << "Hanna HI 9017 (mV)"
                                                             << "INFORLAB 4020 (mS)" << 0.0125;
    }
    // Another instrument on the port: its well-formed answers carry a unit or key of another
    // quantity, and nothing is read.
    void appareilsEchanges() {
        QFETCH(QString, lecteur);
        QFETCH(QString, emetteur);
        QFETCH(double, valeur);
        Tappareil* a = catalogue().ChercheAppareil(lecteur);
        const Tappareil* b = catalogue().ChercheAppareil(emetteur);
        QVERIFY(a && b);
        QByteArray r;
        // Enough lines to make an answer complete for the reader.
        while (r.count('\r') < std::max<int>(a->NbreLignes, 1))
            r += ReponseType(*b, valeur);
        a->ChaineLue = r;
        // A non-NaN starting value, so NaN can only come from refusing the answer.
        a->ValeurCourante = 1;
        a->SetValeurCourante();
        QVERIFY2(estNaN(a->ValeurCourante), qPrintable(QString::number(a->ValeurCourante)));
        QCOMPARE(a->lecture, TLecture::Inattendue);
    }

    // Each fixed record is 8 bytes long, the same as NbreCarac below. With two records, the second
    // one's 2.5 is kept.
    void fenetreDeTest_data() {
        QTest::addColumn<bool>("fixe");
        QTest::addColumn<QByteArray>("recu");
        QTest::addColumn<double>("attendu");
        QTest::newRow("enregistrements fixes : le dernier")
            << true << QByteArray("  1.25\r\n  2.50\r\n") << 2.5;
        QTest::newRow("fixe, reçu en partie") << true << QByteArray("  3.75\r\n") << 3.75;
        QTest::newRow("lignes : coupées au premier CR")
            << false << QByteArray("1.25\r\n2.50\r\n") << 2.5;
        QTest::newRow("une ligne") << false << QByteArray("4.5\r\n") << 4.5;
    }
    // The test window keeps the latest record of an instrument that sends on its own.
    void fenetreDeTest() {
        QFETCH(bool, fixe);
        QFETCH(QByteArray, recu);
        QFETCH(double, attendu);
        // A bare device with no unit, so only the number is decoded. GardeDerniereReponse trims
        // ChaineLue to its latest record before SetValeurCourante.
        Tappareil a;
        a.EnvoiDirect = true;
        a.FormatFixe = fixe;
        a.NbreCarac = 8;
        a.NbreLignes = 1;
        a.ValMaxi = 10;
        a.UniteGrandeur.clear();
        a.ChaineLue = recu;
        GardeDerniereReponse(a);
        a.SetValeurCourante();
        QCOMPARE(a.ValeurCourante, attendu);
    }
};

// Runs on a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestReponseType)
#include "tst_reponsetype.moc"
