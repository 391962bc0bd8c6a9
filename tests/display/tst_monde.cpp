/*
 * Checks the Tmonde axis object from outside. Each test sets its public fields (range, unit, name,
 * linear coefficients a and b, stored values) and calls setDelta, NomAxe, FormatAxe, PosWindow or
 * chercheMinmax. It then compares the fields or return values those calls produce. graduation runs
 * once per row of graduation_data, and every other test builds its own Tmonde. etiquettes changes
 * the process-wide default QLocale and puts back the C locale before its last two checks.
 */
#include "base/utilitaires.h"
#include "exchange/monde.h"

#include <QLocale>
#include <QTest>

class TstMonde : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a range and a unit, then the expected step, first tick, exposant, digit count
    // and whether the axis switches to hours. For example, "-1..1" expects a step of 0.2 and a
    // first tick of -0.8, not -1. Rows "0..900 s" and "0..901 s" place the switch to an hours axis
    // between 900 and 901 seconds.
    void graduation_data() {
        QTest::addColumn<double>("mini");
        QTest::addColumn<double>("maxi");
        QTest::addColumn<QString>("unite");
        QTest::addColumn<double>("pas");
        QTest::addColumn<double>("debut");
        QTest::addColumn<double>("exposant");
        QTest::addColumn<int>("chiffres");
        QTest::addColumn<bool>("heures");
        QTest::newRow("0..14") << 0.0 << 14.0 << "" << 2.0 << 0.0 << 1.0 << 3 << false;
        QTest::newRow("0..100") << 0.0 << 100.0 << "" << 10.0 << 0.0 << 1.0 << 3 << false;
        QTest::newRow("0..10") << 0.0 << 10.0 << "" << 1.0 << 0.0 << 1.0 << 3 << false;
        QTest::newRow("0..20") << 0.0 << 20.0 << "" << 2.0 << 0.0 << 1.0 << 3 << false;
        QTest::newRow("0..50") << 0.0 << 50.0 << "" << 10.0 << 0.0 << 1.0 << 3 << false;
        QTest::newRow("-2..2") << -2.0 << 2.0 << "" << 0.5 << -2.0 << 1.0 << 3 << false;
        QTest::newRow("-1..1") << -1.0 << 1.0 << "" << 0.2 << -0.8 << 1.0 << 3 << false;
        QTest::newRow("0..0.002") << 0.0 << 0.002 << "" << 0.0002 << 0.0 << 0.001 << 3 << false;
        QTest::newRow("0..0.5") << 0.0 << 0.5 << "" << 0.1 << 0.0 << 0.001 << 3 << false;
        QTest::newRow("0..1200") << 0.0 << 1200.0 << "" << 200.0 << 0.0 << 1000.0 << 3 << false;
        QTest::newRow("1000..1010") << 1000.0 << 1010.0 << "" << 1.0 << 1000.0 << 1.0 << 4 << false;
        QTest::newRow("0..3600 s") << 0.0 << 3600.0 << "s" << 500.0 << 0.0 << 1000.0 << 3 << true;
        QTest::newRow("0..600 s") << 0.0 << 600.0 << "s" << 100.0 << 0.0 << 1.0 << 3 << false;
        QTest::newRow("0..900 s") << 0.0 << 900.0 << "s" << 100.0 << 0.0 << 1.0 << 3 << false;
        QTest::newRow("0..901 s") << 0.0 << 901.0 << "s" << 100.0 << 0.0 << 1.0 << 3 << true;
        QTest::newRow("minuscule") << 1e-12 << 2e-12 << "" << 1e-13 << 1e-12 << 1e-15 << 4 << false;
    }
    void graduation() {
        QFETCH(double, mini);
        QFETCH(double, maxi);
        Tmonde m;
        // The bounds are passed as maxi then mini, the reverse of the order plageDesDonnees uses,
        // so both orders must give the row's range.
        m.SetMinMax(maxi, mini);
        QFETCH(QString, unite);
        // The unit has to be set before setDelta, because the "s" rows change both the step and
        // the hours flag.
        m.Unite = unite;
        m.setDelta();
        QVERIFY(m.graduationPossible());
        QFETCH(double, pas);
        QFETCH(double, debut);
        QCOMPARE(m.deltaAxe, pas);
        // pointDebut comes from floating-point arithmetic, so it is compared within 1e-12 relative
        // to debut (absolute when |debut| < 1). On failure it is printed with 17 significant
        // digits.
        QVERIFY2(std::fabs(m.pointDebut - debut) <= 1e-12 * std::max(1.0, std::fabs(debut)),
                 qPrintable(QString::number(m.pointDebut, 'g', 17)));
        QTEST(m.exposant, "exposant");
        QTEST(int(m.NbreChiffres), "chiffres");
        QTEST(m.axeDateTime, "heures");
    }

    // A zero or NaN range must refuse graduation and still keep 3 digits. SetMinMax(0, 0) leaves
    // both bounds at zero, while (3, 3) is widened to a maxi of 6.
    void etendueNulle() {
        Tmonde m;
        m.mini = m.maxi = 0;
        m.setDelta();
        QVERIFY(!m.graduationPossible());
        QCOMPARE(int(m.NbreChiffres), 3);
        m.mini = NaN;
        m.setDelta();
        QVERIFY(!m.graduationPossible());
        m.SetMinMax(0, 0);
        QCOMPARE(m.mini, 0.0);
        QCOMPARE(m.maxi, 0.0);
        m.SetMinMax(3, 3);
        QCOMPARE(m.maxi, 6.0);
    }

    // NomAxe(p) picks a prefixed unit for the scale p: 1000 mL becomes L, 0.001 µS/cm becomes
    // nS/cm, 1000 m becomes km. An empty unit drops the parentheses, and MPa at 1000 stays as
    // typed.
    void titres_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("unite");
        QTest::addColumn<double>("p");
        QTest::addColumn<QString>("titre");
        QTest::newRow("mL") << "V"
                            << "mL" << 1.0 << "V(mL)";
        QTest::newRow("mL 1000") << "V"
                                 << "mL" << 1000.0 << "V(L)";
        QTest::newRow("ks") << "t"
                            << "s" << 1000.0 << "t(ks)";
        QTest::newRow("µS/cm") << "σ"
                               << "µS/cm" << 0.001 << "σ(nS/cm)";
        QTest::newRow("mol/L") << "c"
                               << "mol/L" << 1.0 << "c(mol/L)";
        QTest::newRow("sans unite") << "pH"
                                    << "" << 1000.0 << "pH";
        QTest::newRow("hors table") << "P"
                                    << "MPa" << 1000.0 << "P(MPa)";
        QTest::newRow("metre seul") << "x"
                                    << "m" << 1000.0 << "x(km)";
    }
    void titres() {
        Tmonde m;
        QFETCH(QString, nom);
        QFETCH(QString, unite);
        QFETCH(double, p);
        m.Nom = nom;
        m.Unite = unite;
        QTEST(m.NomAxe(p), "titre");
    }

    // With 3 digits, FormatAxe uses the default locale's decimal mark and turns to E notation for
    // 2e-6 and 1234. 1234 is cut to three digits, giving 1.23E3.
    void etiquettes() {
        Tmonde m;
        m.NbreChiffres = 3;
        QLocale::setDefault(QLocale(QLocale::French));
        QCOMPARE(m.FormatAxe(0.2), QStringLiteral("0,2"));
        QCOMPARE(m.FormatAxe(1.8), QStringLiteral("1,8"));
        QCOMPARE(m.FormatAxe(2e-6), QStringLiteral("2E-6"));
        QLocale::setDefault(QLocale::c());
        QCOMPARE(m.FormatAxe(1234), QStringLiteral("1.23E3"));
        QCOMPARE(m.FormatAxe(-0.5), QStringLiteral("-0.5"));
    }

    // The pixel is a*x + b rounded to even: 0 gives 0.5, which rounds to 0, and 0.5 gives 1.5,
    // which rounds to 2. NaN gives -1, and huge values land far off screen on the side of their
    // sign.
    void pixels() {
        Tmonde m;
        m.a = 2;
        m.b = 0.5;
        QCOMPARE(m.PosWindow(0), 0);   // 0.5 rounds to even
        QCOMPARE(m.PosWindow(0.5), 2); // 1.5 rounds to even
        QCOMPARE(m.PosWindow(NaN), -1);
        QVERIFY(m.PosWindow(1e300) > 100000);
        QVERIFY(m.PosWindow(-1e300) < -100000);
    }

    // With an axis of 0..100, the data range is padded by 2 on each side. The values 10..99 give
    // 8..101, clipped to 100, and the single value 40 gives 38..42. A count past the store must
    // still return bas <= haut.
    void plageDesDonnees() {
        Tmonde m;
        m.SetMinMax(0, 100);
        m.valeur[0] = 40;
        m.valeur[1] = 10;
        m.valeur[2] = 60;
        m.valeur[3] = 99;
        double bas = 0, haut = 0;
        m.chercheMinmax(4, bas, haut);
        QCOMPARE(bas, 8.0);
        QCOMPARE(haut, 100.0); // clipped to the axis
        m.chercheMinmax(1, bas, haut);
        QCOMPARE(bas, 38.0);
        QCOMPARE(haut, 42.0);
        m.chercheMinmax(100000, bas, haut); // never past the store
        QVERIFY(bas <= haut);
    }
};

QTEST_GUILESS_MAIN(TstMonde)
#include "tst_monde.moc"
