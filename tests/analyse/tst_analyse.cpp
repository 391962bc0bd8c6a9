// Curve analysis on the simulator's own chemistry: the equivalence point of rising and falling
// titration curves sampled as the burette adds, the half-equivalence of a weak acid, a noisy
// straight line fitted, and the derivative.
#include "analyse/analyse.h"
#include "base/utilitaires.h"
#include "becher.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>

namespace {
// Additions as the burette makes them: 0.5 mL away from the jump, 0.05 mL within 1 mL of it,
// starting at `decalage` so that no sample falls on the equivalence itself.
std::vector<double> Volumes(double fin, double decalage) {
    std::vector<double> v{0};
    double x = decalage;
    while (x <= fin) {
        v.push_back(x);
        x += std::abs(x - 20) < 1 ? 0.05 : 0.5;
    }
    return v;
}
} // namespace

class TstAnalyse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void equivalence_data() {
        QTest::addColumn<QString>("acide");
        QTest::addColumn<bool>("descendante");
        QTest::addColumn<double>("decalage");
        QTest::newRow("HCl") << "hcl" << false << 0.013;
        QTest::newRow("acétique") << "acetique" << false << 0.031;
        // A base titrated by an acid: the acid's curve mirrored about pH 7.
        QTest::newRow("base forte, courbe descendante") << "hcl" << true << 0.027;
        QTest::newRow("base faible, courbe descendante") << "acetique" << true << 0.041;
    }
    void equivalence() {
        QFETCH(QString, acide);
        QFETCH(bool, descendante);
        QFETCH(double, decalage);
        ReglagesBecher r;
        QVERIFY(r.choisit(acide));
        const Becher becher(r, [](double) { return 0.0; });
        const std::vector<double> V = Volumes(24, decalage);
        std::vector<double> pH;
        for (const double v : V) {
            // Read to 0.001 pH, as the simulated meter answers.
            const double y = std::round(becher.pHEquilibre(v) * 1000) / 1000;
            pH.push_back(descendante ? 14 - y : y);
        }
        const auto e = PointEquivalence(V, pH);
        QVERIFY(e);
        QVERIFY2(std::abs(e->x - 20) <= 0.05, qPrintable(QString::number(e->x)));
        QVERIFY((e->pente < 0) == descendante);
        const double pHE = becher.pHEquilibre(20);
        QVERIFY2(std::abs(e->y - (descendante ? 14 - pHE : pHE)) < 1,
                 qPrintable(QString::number(e->y)));
        const auto demi = DemiEquivalence(V, pH, e->x);
        QCOMPARE(bool(demi), r.pKa.has_value());
        if (demi) {
            const double pKa = descendante ? 14 - *r.pKa : *r.pKa;
            QVERIFY2(std::abs(demi->y - pKa) <= 0.1, qPrintable(QString::number(demi->y)));
        }
    }

    // No step on a smooth curve or a straight line.
    void sansSaut() {
        std::vector<double> x, y;
        for (int i = 0; i < 50; ++i)
            x.push_back(i), y.push_back(2 * i + 1);
        QVERIFY(!PointEquivalence(x, y));
        QVERIFY(!PointEquivalence(std::vector<double>{0, 1}, std::vector<double>{0, 1}));
        QCOMPARE(TexteEquivalence({19.9812, 7.0249, 30}, "V", "mL", "pH", "", QLatin1Char(',')),
                 QStringLiteral("V_E = 19,98 mL ; pH_E = 7,02"));
    }

    // y = 0.37 x − 2 with noise of standard deviation 0.5 over 0..100, a NaN among them.
    void droiteBruitee() {
        QRandomGenerator alea(42);
        std::vector<double> x, y;
        for (int i = 0; i <= 200; ++i) {
            const double u1 = alea.generateDouble(), u2 = alea.generateDouble();
            const double bruit = 0.5 * std::sqrt(-2 * std::log(1 - u1)) * std::cos(2 * M_PI * u2);
            x.push_back(0.5 * i);
            y.push_back(i == 50 ? NaN : 0.37 * x.back() - 2 + bruit);
        }
        const auto d = AjustementLineaire(x, y, 100, 0);
        QVERIFY(d);
        QCOMPARE(d->n, 200);
        QVERIFY2(std::abs(d->pente / 0.37 - 1) < 0.01, qPrintable(QString::number(d->pente)));
        QVERIFY(std::abs(d->ordonnee + 2) < 0.3);
        QVERIFY(d->r2 > 0.99 && d->r2 <= 1);
        // Between two positions: the samples inside only.
        QCOMPARE(AjustementLineaire(x, y, 10, 20)->n, 21);
        QVERIFY(!AjustementLineaire(x, y, 10.1, 10.2));
        QCOMPARE(TexteDroite(*AjustementLineaire(std::vector<double>{0, 1, 2},
                                                 std::vector<double>{1, 3, 5}, 0, 2),
                             "pH", "", "mL", QLatin1Char(',')),
                 QStringLiteral("pH : pente = 2 1/mL ; ordonnée à l'origine = 1 ; r² = 1"));
    }

    void tangenteEtDerivee() {
        std::vector<double> x, y;
        for (int i = 0; i <= 40; ++i)
            x.push_back(0.25 * i), y.push_back(x.back() * x.back());
        // The tangent to x² at 5 has slope 10 (a centred fit is exact on a parabola).
        const auto t = Tangente(x, y, 5.05);
        QVERIFY(t);
        QCOMPARE(t->pente, 10.0);
        const std::vector<double> d = Derivee(x, y);
        QCOMPARE(d[20], 10.0);
        QCOMPARE(d[0], 0.25);
        QCOMPARE(UnitePente("mS", "s"), QStringLiteral("mS/s"));
        QCOMPARE(Interpole(x, y, 5.125), (25 + 5.25 * 5.25) / 2);
        QVERIFY(estNaN(Interpole(x, y, 11)));
    }
};

QTEST_GUILESS_MAIN(TstAnalyse)
#include "tst_analyse.moc"
