// Stability test: the line fit and the judgement of the last six readings.
#include "base/fichierini.h"
#include "instruments/appareil.h"
#include "instruments/stabilite.h"

#include <QTest>
#include <cmath>

// Registers QList<double> with the meta-type system so it can be a data column in addColumn and be
// read back with QFETCH.
Q_DECLARE_METATYPE(QList<double>)

class TstStabilite : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the points and the expected fit. For example, x 0..3 with y 1, 3, 5, 7 lies
    // on y = 2x + 1, so the slope is 2 and Y0 is 1.
    void droite_data() {
        QTest::addColumn<QList<double>>("x");
        QTest::addColumn<QList<double>>("y");
        QTest::addColumn<double>("pente");
        QTest::addColumn<double>("y0");
        QTest::newRow("droite") << QList<double>{0, 1, 2, 3} << QList<double>{1, 3, 5, 7} << 2.0
                                << 1.0;
        QTest::newRow("decroissante")
            << QList<double>{0, 1, 2} << QList<double>{4, 3, 2} << -1.0 << 4.0;
        // Degenerate fits leave the slope 0 and Y0 as it was (-9).
        QTest::newRow("Y constant")
            << QList<double>{0, 1, 2} << QList<double>{5, 5, 5} << 0.0 << -9.0;
        // All x equal gives X no spread, so there is no slope to compute. The test expects both
        // fields left as the guard values set in droite().
        QTest::newRow("X constant")
            << QList<double>{1, 1, 1} << QList<double>{1, 2, 3} << 0.0 << -9.0;
        // A single point is degenerate in the same way as constant X or Y.
        QTest::newRow("un point") << QList<double>{0} << QList<double>{3} << 0.0 << -9.0;
    }
    void droite() {
        QFETCH(QList<double>, x);
        QFETCH(QList<double>, y);
        QFETCH(double, pente);
        QFETCH(double, y0);
        // std::copy writes without a bound check, so no row may hold more points than a vecteur
        // can take; Init is told the real count.
        vecteur X{}, Y{};
        std::copy(x.begin(), x.end(), X.begin());
        std::copy(y.begin(), y.end(), Y.begin());
        TStatistiqueDeuxVar stat;
        // Both fields are preset to values no row expects. A degenerate fit must visibly reset
        // penteY to 0 and leave Y0 at -9.
        stat.penteY = 42;
        stat.Y0 = -9;
        stat.Init(X, Y, qint32(x.size()));
        // The comparison uses a tolerance rather than equality because the least-squares sums can
        // round.
        QVERIFY(std::fabs(stat.penteY - pente) < 1e-12);
        QVERIFY(std::fabs(stat.Y0 - y0) < 1e-12);
    }

    // Each row gives readings in order, the Derive threshold, and the expected verdict. The rows
    // fix a strict rule: with slope 1 over six readings, Derive 6 fails and 6.01 passes, so 6 ×
    // |slope| must be below Derive.
    void stable_data() {
        QTest::addColumn<QList<double>>("valeurs");
        QTest::addColumn<double>("derive");
        QTest::addColumn<bool>("stable");
        const QList<double> montee{1, 2, 3, 4, 5, 6};
        // Six equal values give slope 0, and 0 < 1e-20 holds. With Derive 0 the strict comparison
        // 0 < 0 fails.
        QTest::newRow("egales") << QList<double>(6, 7.0) << 1e-20 << true;
        QTest::newRow("egales derive 0") << QList<double>(6, 7.0) << 0.0 << false;
        QTest::newRow("pente 1 derive 6.01") << montee << 6.01 << true;
        QTest::newRow("pente 1 derive 6") << montee << 6.0 << false;
        // Five readings are not enough for a verdict, whatever the threshold.
        QTest::newRow("cinq valeurs") << QList<double>(5, 7.0) << 1.0 << false;
        // After 1..7 the window is 2..7: still slope 1.
        QTest::newRow("septieme") << QList<double>{100, 2, 3, 4, 5, 6, 7} << 6.01 << true;
        // The first value -50 is pushed out by six 7s. The window is then flat, so even Derive
        // 0.01 passes.
        QTest::newRow("ancienne valeur chassee")
            << QList<double>{-50, 7, 7, 7, 7, 7, 7} << 0.01 << true;
        // The expected verdict with a NaN threshold is stable.
        QTest::newRow("derive NaN") << montee << std::nan("") << true;
        // A NaN anywhere in the window, or as the current value, gives not stable even when the
        // values around it are flat.
        QTest::newRow("valeur manquante dans la fenetre")
            << QList<double>{7, 7, std::nan(""), 7, 7, 7} << 1.0 << false;
        QTest::newRow("valeur courante NaN")
            << QList<double>{7, 7, 7, 7, 7, std::nan("")} << 1.0 << false;
    }
    void stable() {
        QFETCH(QList<double>, valeurs);
        QFETCH(double, derive);
        QFETCH(bool, stable);
        Tappareil a;
        a.Derive = derive;
        // Each value goes both into the rolling window and into the current value, as a reading
        // would.
        for (double v : valeurs) {
            a.AjouteValeurRouleau(v);
            a.ValeurCourante = v;
        }
        TStatistiqueDeuxVar stat;
        QCOMPARE(a.isStable(stat), stable);
        QCOMPARE(a.isStable(), stable); // the program-wide object gives the same answer
        // However many values are pushed, the count of readings in the window never exceeds six.
        QVERIFY(a.nbreRouleau <= 6);
    }

    // Eight equal values fill the window. After ResetStabilite, five new values are not enough,
    // and the sixth makes the reading stable again.
    void remiseAZero() {
        Tappareil a;
        a.Derive = 1;
        for (int i = 0; i < 8; ++i)
            a.AjouteValeurRouleau(7);
        a.ValeurCourante = 7;
        QVERIFY(a.isStable());
        a.ResetStabilite();
        QCOMPARE(a.valeurRouleau[3], 7.0); // values stay, only the count restarts
        for (int i = 0; i < 5; ++i) {
            a.AjouteValeurRouleau(7);
            QVERIFY(!a.isStable());
        }
        a.AjouteValeurRouleau(7);
        QVERIFY(a.isStable());
    }

    // Raw instrument answers and the verdict expected when stability is read from the answer. Only
    // the "SRAB" prefix counts; a string shorter than four characters is not stable.
    void stabiliteAnnoncee_data() {
        QTest::addColumn<QByteArray>("reponse");
        QTest::addColumn<bool>("stable");
        QTest::newRow("SRAB") << QByteArray("SRAB 7.01\r") << true;
        QTest::newRow("STAB") << QByteArray("STAB 7.01\r") << false;
        QTest::newRow("valeur") << QByteArray("7.01\r") << false;
        QTest::newRow("courte") << QByteArray("SRA") << false;
    }
    void stabiliteAnnoncee() {
        QFETCH(QByteArray, reponse);
        QFETCH(bool, stable);
        Tappareil a;
        // lectureSTAB takes the verdict from the answer text. ValMaxi 14 keeps 7.01 under the
        // upper limit.
        a.lectureSTAB = true;
        a.ValMaxi = 14;
        a.ChaineLue = reponse;
        a.SetValeurCourante();
        QCOMPARE(a.isStable(), stable);
    }

    // Through the decoding, for a range 0..14 without a "Derive" key: threshold 0.1.
    void seuilParDefaut() {
        Tappareil a;
        // The ini text is parsed from memory, with a [pH] section holding only Mini and Maxi.
        a.LitIni(QStringLiteral("pH"), TFichierIni::depuisOctets("[pH]\r\nMini=0\r\nMaxi=14\r\n"));
        QCOMPARE(a.Derive, 0.1);
        // Formats the value with four decimals and a CR, as an instrument would send it.
        // SetValeurCourante then both decodes it and pushes it into the window, since the loops
        // below never call AjouteValeurRouleau.
        auto lit = [&a](double v) {
            a.ChaineLue = QByteArray::number(v, 'f', 4) + '\r';
            a.SetValeurCourante();
        };
        for (int i = 0; i < 6; ++i)
            lit(7 + i * 0.016); // slope 0.016: 6 x 0.016 < 0.1
        QVERIFY(a.isStable());
        for (int i = 0; i < 6; ++i)
            lit(7 + i * 0.017); // 6 x 0.017 > 0.1
        QVERIFY(!a.isStable());
        lit(15); // filtered out of range: NaN
        QVERIFY(std::isnan(a.ValeurCourante));
        // Not stable because the current value is NaN, even though the window still holds a number
        // there.
        QVERIFY(!a.isStable());
        QCOMPARE(a.valeurRouleau[5], 15.0); // the discarded value is still in the window
    }

    // remiseStatStabilite installs the given fit object as the program-wide one and returns the
    // object it replaces. The previous object is put back at the end, and the test's own object is
    // destroyed when the returned pointer is dropped.
    void proprietaireRemplacable() {
        auto mien = std::make_unique<TStatistiqueDeuxVar>();
        TStatistiqueDeuxVar* adresse = mien.get();
        auto ancien = remplaceStatStabilite(std::move(mien));
        QCOMPARE(&statStabilite(), adresse);
        Tappareil a;
        a.Derive = 100;
        // The values 0, 2, …, 10 have slope 2, and 6 × 2 = 12 is below 100. The penteY of 2 then
        // shows that isStable() wrote its fit into the installed object.
        for (int i = 0; i < 6; ++i)
            a.AjouteValeurRouleau(i * 2);
        a.ValeurCourante = 10;
        QVERIFY(a.isStable());
        QCOMPARE(adresse->penteY, 2.0);
        remplaceStatStabilite(std::move(ancien));
        QVERIFY(&statStabilite() != adresse);
    }
};

// The GUI-less main is enough because no widget is created here.
QTEST_GUILESS_MAIN(TstStabilite)
#include "tst_stabilite.moc"
