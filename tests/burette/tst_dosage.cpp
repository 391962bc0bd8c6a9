// The dosing law: the fit of the next addition and its solver, when a step is due, the simulated
// beaker, and whole titrations run by the dosing steps against the simulated burette.
#include "bancburette.h"
#include "base/horloge.h"
#include "becher.h"
#include "burette/ajustement.h"
#include "burette/dosage.h"
#include "serial/apdcomport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <vector>

class TestDosage : public QObject {
    Q_OBJECT
    QTemporaryDir dossier;

private Q_SLOTS:
    void initTestCase() { banc::reglagesPrives(dossier); }

    // Channel 0 moving by 0.3 per sample with a fitted slope |dV/dx| of 2 mL at u = x ± h (h 0.1,
    // ahead of the last reading in the curve's direction): the addition is the smaller of
    // B = 0.2 and A = 4·k·h², the same whether the curve rises or falls.
    void deltaY_data() {
        QTest::addColumn<double>("courbure");
        QTest::addColumn<bool>("descendante");
        QTest::addColumn<double>("ajout");
        for (const bool descendante : {false, true}) {
            const char* sens = descendante ? ", descendante" : "";
            QTest::addRow("droite%s", sens) << 0.0 << descendante << 0.0;
            QTest::addRow("courbure 1%s", sens) << 1.0 << descendante << 0.04;
            QTest::addRow("courbure 5%s", sens) << 5.0 << descendante << 0.2;
            QTest::addRow("courbure 100%s", sens) << 100.0 << descendante << 0.2;
        }
    }
    void deltaY() {
        QFETCH(double, courbure);
        QFETCH(bool, descendante);
        QFETCH(double, ajout);
        TburetteRS232 b;
        b.ecartSensible = 0.1;
        std::vector<double> x(12), V(12);
        const double u = 2 + 0.3 * 9 + 0.1;
        for (int j = 0; j < 10; ++j) {
            const double montant = 2 + 0.3 * j;
            // The falling curve is the rising one mirrored: x -> -x.
            x[j] = descendante ? -montant : montant;
            V[j] = 1 + (2 - courbure * u) * montant + courbure / 2 * montant * montant;
        }
        QVERIFY2(std::fabs(b.deltaY(x, V, 10) - ajout) < 1E-9,
                 qPrintable(QString::number(b.deltaY(x, V, 10))));
        QVERIFY(std::isnan(b.deltaY(x, V, 6)));
        QVERIFY(std::isfinite(b.deltaY(x, V, 7)));
        // A channel reading 0 all along leaves the second pivot at 0: no fit, VolumeMin.
        std::fill(x.begin(), x.end(), 0.0);
        QVERIFY(std::isnan(b.deltaY(x, V, 10)));
    }

    // The fit takes the last 8 samples exactly: a sample before them changes nothing, the oldest
    // of them changes the addition. The samples lie on no polynomial, so that a window of 7 or 9
    // gives another fit.
    void fenetre() {
        TburetteRS232 b;
        b.ecartSensible = 0.1;
        constexpr int n = 12;
        std::vector<double> x(n), V(n);
        for (int j = 0; j < n; ++j) {
            V[j] = 0.5 * j;
            x[j] = 3 + std::log1p(V[j]);
        }
        const double reference = b.deltaY(x, V, n);
        QVERIFY(std::isfinite(reference) && reference > 0);
        const auto ajoutSi = [&](int j, double dV) {
            std::vector<double> autre = V;
            autre[j] += dV;
            return b.deltaY(x, autre, n);
        };
        QCOMPARE(ajoutSi(n - 9, 0.2), reference);
        QCOMPARE(ajoutSi(0, -0.3), reference);
        QVERIFY(std::fabs(ajoutSi(n - 8, 0.2) - reference) > 1E-6);
        // Fed only its last 9 or 8 samples, the fit gives the same addition.
        QCOMPARE(b.deltaY(std::span(x).last(9), std::span(V).last(9), 9), reference);
        QCOMPARE(b.deltaY(std::span(x).last(8), std::span(V).last(8), 8), reference);
    }

    // Each candidate pivot is compared with the diagonal entry: the last row above it wins, even
    // a tiny one, which then fails the 1E-100 test.
    void pivot() {
        const auto systeme = [](long double petit) {
            return TSysteme4{{{1E-120L, 1, 0, 0, 2},
                              {1, 0, 1, 0, 4},
                              {petit, 0, 0, 1, 4 + petit},
                              {0, 0, 1, 1, 7}}};
        };
        const TSysteme4 regulier = systeme(0);
        const std::array<double, 4> c = ResoutSysteme(regulier);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(c[i], double(i + 1));
        QCOMPARE(regulier[0][0], 1E-120L);
        try {
            (void)ResoutSysteme(systeme(1E-110L));
            QFAIL("pivot de 1E-110 accepté");
        } catch (const EsystemeLineaireError& e) {
            QCOMPARE(e.texte(), QStringLiteral("Erreur résolution système linéaire"));
        }
    }

    void decision_data() {
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("stable");
        QTest::addColumn<int>("decision");
        QTest::newRow("stable, 2 s entières") << 2999 << true << int(ddSuivi);
        QTest::newRow("stable, 3 s") << 3000 << true << int(ddEtape);
        QTest::newRow("instable, 10 s") << 10999 << false << int(ddSuivi);
        QTest::newRow("instable, 11 s") << 11000 << false << int(ddEtape);
    }
    void decision() {
        QFETCH(int, ms);
        QFETCH(bool, stable);
        auto horlogeManuelle = std::make_unique<HorlogeManuelle>();
        HorlogeManuelle& h = *horlogeManuelle;
        auto ancienne = installeHorloge(std::move(horlogeManuelle));
        TburetteRS232 b;
        b.DeltatMin = 2;
        b.DeltatMax = 10;
        b.tVerse = h.maintenant();
        h.avance(ms);
        const TDecisionDosage d = DecisionDosage(b, stable);
        installeHorloge(std::move(ancienne));
        QTEST(int(d), "decision");
    }

    void constantes() {
        TburetteRS232 b;
        b.VolumeMin = 0.04;
        b.VolumeMax = 0.5;
        b.modeIncrement = true;
        b.incrementVolume = 0.3;
        QCOMPARE(b.volumeArrondi(AjoutSuivant(b, {}, {}, 0)), 0.28);
        QVERIFY(!NouveauPointDosage(1.02, 1.0, 0.05));
        QVERIFY(NouveauPointDosage(1.025, 1.0, 0.05));
        QVERIFY(!NouveauPointDosage(qQNaN(), 1.0, 0.05));
    }

    // 20 mL of acid at 0.1 mol/L against sodium hydroxide at 0.1 mol/L, or of base against
    // hydrochloric acid: the jump at 20 mL, the buffer at pH = pKa at half equivalence, and an
    // electrode that lags.
    void becher() {
        ReglagesBecher r;
        QVERIFY(r.choisit(QStringLiteral("hcl")));
        const Becher hcl(r, [](double) { return 0.0; });
        QVERIFY(std::fabs(hcl.pHEquilibre(0) - 1) < 0.01);
        QVERIFY(std::fabs(hcl.pHEquilibre(20) - 7) < 0.01);
        QVERIFY(hcl.pHEquilibre(19.9) < 4 && hcl.pHEquilibre(20.1) > 10);
        QVERIFY(r.choisit(QStringLiteral("acetique")));
        const Becher acetique(r, [](double) { return 0.0; });
        QVERIFY(std::fabs(acetique.pHEquilibre(10) - 4.76) < 0.02);
        QVERIFY(std::fabs(acetique.pHEquilibre(20) - 8.72) < 0.03);
        QVERIFY(acetique.pHEquilibre(19.9) < 7.5 && acetique.pHEquilibre(20.1) > 10);
        QVERIFY(r.choisit(QStringLiteral("soude")));
        const Becher soude(r, [](double) { return 0.0; });
        QVERIFY(std::fabs(soude.pHEquilibre(0) - 13) < 0.01);
        QVERIFY(std::fabs(soude.pHEquilibre(20) - 7) < 0.01);
        QVERIFY(soude.pHEquilibre(19.9) > 10 && soude.pHEquilibre(20.1) < 4);
        QVERIFY(r.choisit(QStringLiteral("ammoniac")));
        const Becher ammoniac(r, [](double) { return 0.0; });
        QVERIFY(std::fabs(ammoniac.pHEquilibre(10) - 9.25) < 0.02);
        QVERIFY(std::fabs(ammoniac.pHEquilibre(20) - 5.27) < 0.03);
        QVERIFY(ammoniac.pHEquilibre(19.9) > 6.5 && ammoniac.pHEquilibre(20.1) < 4);
        QVERIFY(!r.choisit(QStringLiteral("potasse")));

        r.constanteTemps = 3;
        Becher lent(r, [](double t) { return t > 0 ? 25.0 : 0.0; });
        const double avant = lent.pH(0);
        const double fin = lent.pHEquilibre(25);
        QVERIFY(std::fabs(lent.pH(3) - (fin + (avant - fin) / M_E)) < 1E-9);
    }

    // A whole titration by the dosing steps, the simulated burette filling the simulated beaker
    // holding `espece`; V gets the volumes of the samples. The end at 95 %.
    static void titre(const QString& espece, double volumeMin, std::vector<double>& V) {
        ReglagesBurette rb;
        rb.capacite = 25;
        rb.dureeReset = 0;
        BancBurette banc(rb);
        QVERIFY(banc.prepare(6000));
        TburetteRS232& b = banc.burette;
        QCOMPARE(b.ValMaxi, 25.0);
        b.VolumeMin = volumeMin;
        b.VolumeMax = 0.5;
        b.ecartSensible = 0.1;
        ReglagesBecher rp;
        QVERIFY(rp.choisit(espece));
        rp.constanteTemps = 0;
        Becher becher(rp, [&](double t) { return banc.simulee.volume(t); });

        auto horlogeManuelle = std::make_unique<HorlogeManuelle>();
        HorlogeManuelle& h = *horlogeManuelle;
        auto ancienne = installeHorloge(std::move(horlogeManuelle));
        std::vector<double> x(2049);
        V.assign(2049, 0);
        int n = 0;
        int remises = 0;
        const TMagasinDosage magasin{x,
                                     V,
                                     [&] { return n; },
                                     [&] {
                                         V[n] = b.ValeurCourante;
                                         x[n] = becher.pH(banc.secondes());
                                         ++n;
                                     },
                                     [&] { ++remises; },
                                     {}};
        TResultatDosage r = DebutDosage(b, magasin);
        while (r == rdPoint && n < 1000) {
            h.avance(2500);
            if (DecisionDosage(b, true) == ddEtape) r = EtapeDosage(b, magasin);
        }
        installeHorloge(std::move(ancienne));
        V.resize(n);
        QCOMPARE(int(r), int(rdTermine));
        QCOMPARE(V[0], 0.0);
        QVERIFY(V[n - 1] > 0.95 * 25 && V[n - 2] <= 0.95 * 25);
        QCOMPARE(remises, n - 2);
    }
    static int autourEquivalence(const std::vector<double>& V) {
        return int(
            std::count_if(V.begin(), V.end(), [](double v) { return std::fabs(v - 20) <= 1; }));
    }

    // Small additions around the equivalence, large ones away from it, whether the curve rises
    // (an acid titrated) or falls (a base titrated).
    void titration_data() {
        QTest::addColumn<QString>("espece");
        QTest::newRow("HCl") << "hcl";
        QTest::newRow("acétique") << "acetique";
        QTest::newRow("soude") << "soude";
        QTest::newRow("ammoniac") << "ammoniac";
    }
    void titration() {
        QFETCH(QString, espece);
        std::vector<double> V;
        titre(espece, 0.05, V);
        if (QTest::currentTestFailed()) return;
        double pasEquivalence = 1;
        double pasDebut = 0;
        for (std::size_t j = 1; j < V.size(); ++j) {
            const double pas = V[j] - V[j - 1];
            if (V[j] > 19.8 && V[j] < 20.2) pasEquivalence = std::min(pasEquivalence, pas);
            if (V[j] > 2 && V[j] < 8) pasDebut = std::max(pasDebut, pas);
        }
        QVERIFY2(pasEquivalence < 0.06, qPrintable(QString::number(pasEquivalence)));
        QVERIFY2(pasDebut > 0.3, qPrintable(QString::number(pasDebut)));
    }

    // Hydrochloric acid titrated by sodium hydroxide and the reverse draw mirrored curves: the
    // falling one gets as many samples on the jump, and additions as small just before it.
    void miroir() {
        std::vector<double> montant, descendant;
        titre(QStringLiteral("hcl"), 0.01, montant);
        titre(QStringLiteral("soude"), 0.01, descendant);
        if (QTest::currentTestFailed()) return;
        const auto plusGrandAvant = [](const std::vector<double>& V) {
            double pas = 0;
            for (std::size_t j = 1; j < V.size(); ++j)
                if (V[j] > 19.5 && V[j] <= 20) pas = std::max(pas, V[j] - V[j - 1]);
            return pas;
        };
        const int m = autourEquivalence(montant);
        const int d = autourEquivalence(descendant);
        qInfo("à 1 mL de l'équivalence : %d échantillons en montant, %d en descendant ; plus grand "
              "ajout de 19,5 à 20 mL : %.2f et %.2f mL",
              m, d, plusGrandAvant(montant), plusGrandAvant(descendant));
        QVERIFY2(std::abs(d - m) <= std::max(2, m / 20),
                 qPrintable(QStringLiteral("%1 %2").arg(m).arg(d)));
        QVERIFY(plusGrandAvant(descendant) <= plusGrandAvant(montant) + 0.015);
    }

    // An addition the burette refuses (or that is lost on the line) is asked for once more
    // after DeltatMax, then the titration stops with a message instead of waiting for ever; a
    // store that ends the recording gets no addition after its last sample.
    void ajoutNonVerse() {
        ReglagesBurette rb;
        rb.dureeReset = 0;
        BancBurette banc(rb);
        QVERIFY(banc.prepare(6000));
        TburetteRS232& b = banc.burette;
        b.VolumeMin = 0.05;
        b.VolumeMax = 0.5;
        b.DeltatMin = 2;
        b.DeltatMax = 5;
        auto horlogeManuelle = std::make_unique<HorlogeManuelle>();
        HorlogeManuelle& h = *horlogeManuelle;
        auto ancienne = installeHorloge(std::move(horlogeManuelle));
        std::vector<double> x(16), V(16);
        int n = 0;
        int plein = 16;
        const TMagasinDosage magasin{x,
                                     V,
                                     [&] { return n; },
                                     [&] {
                                         V[n] = b.ValeurCourante;
                                         x[n] = 7 - n;
                                         ++n;
                                     },
                                     [] {},
                                     [&] { return n >= plein; }};
        const auto ajouts = [&] {
            const QList<QByteArray> lignes = banc.lignes();
            return int(std::count_if(lignes.begin(), lignes.end(),
                                     [](const QByteArray& l) { return l.startsWith("01DA"); }));
        };
        const auto etapes = [&](int secondes) {
            TResultatDosage r = rdAttente;
            for (int s = 0; s < secondes && r == rdAttente; ++s) {
                h.avance(1000);
                if (DecisionDosage(b, true) == ddEtape) r = EtapeDosage(b, magasin);
            }
            return r;
        };
        QCOMPARE(int(DebutDosage(b, magasin)), int(rdPoint));
        banc.script = [](const QByteArray& ligne) -> std::optional<QByteArray> {
            if (ligne.startsWith("01DA")) return QByteArray("01N\r\n");
            return std::nullopt;
        };
        QCOMPARE(int(etapes(10)), int(rdPoint));
        QCOMPARE(n, 2);
        QCOMPARE(ajouts(), 2);
        const TResultatDosage r = etapes(30);
        QCOMPARE(int(r), int(rdPanne));
        QCOMPARE(n, 2);
        QCOMPARE(ajouts(), 3);
        QVERIFY2(
            b.erreurBurette.startsWith(QStringLiteral("La burette n'a pas versé l'ajout de 0")) &&
                b.erreurBurette.endsWith(QStringLiteral("05 mL")),
            qPrintable(b.erreurBurette));

        // The store is full at the next sample: recorded, and nothing more added.
        QVERIFY(b.reset());
        banc.script = {};
        n = 0;
        plein = 2;
        QCOMPARE(int(DebutDosage(b, magasin)), int(rdPoint));
        const int avant = ajouts();
        QCOMPARE(int(etapes(10)), int(rdTermine));
        QCOMPARE(n, 2);
        QCOMPARE(ajouts(), avant);
        installeHorloge(std::move(ancienne));
    }

    // The simulator program wires its burette to the beaker a pH meter reads (-s becher).
    void simulateur() {
        QProcess sim;
        sim.start(QStringLiteral(TELMIRA_SIMULATEUR),
                  {"--delai", "0", "--burette", "--modele", "basic", "--capacite", "50", "--becher",
                   "hcl", "--electrode", "0", "--appareil", "CONSORT C3010 (pH)", "-s", "becher"});
        QByteArray sortie;
        QVERIFY(banc::attend([&] {
            sortie += sim.readAllStandardOutput();
            return sortie.contains("PRET\n");
        }));
        const QList<QByteArray> lignes = sortie.split('\n');
        QVERIFY(lignes[0].startsWith("APPAREIL 1 COM1 ") && lignes[0].endsWith(" BuretteTelmira"));
        QVERIFY(lignes[1].endsWith(" CONSORT C3010 (pH)"));
        banc::pointeCom(5, QString::fromLocal8Bit(lignes[0].split(' ')[3]));
        banc::pointeCom(6, QString::fromLocal8Bit(lignes[1].split(' ')[3]));
        TApdComPort portBurette(5), portPH(6);
        portBurette.setOpen(true);
        portPH.setOpen(true);
        TburetteRS232 b;
        b.VoieSerie = &portBurette;
        QVERIFY(b.initBurette());
        QCOMPARE(b.ValMaxi, 50.0);
        QVERIFY(b.identification.contains("basic"));
        const auto pH = [&] {
            QByteArray ligne;
            portPH.FlushInBuffer();
            portPH.PutString("GP\r");
            banc::attend([&] {
                while (portPH.CharReady())
                    ligne += char(portPH.GetChar());
                return ligne.contains('\r');
            });
            return ligne.trimmed().toDouble();
        };
        QCOMPARE(pH(), 1.0);
        b.ecrit("GDM6000,0", 6);
        b.vitesseVerse = 6000;
        b.VolumeMin = 0.05;
        b.VolumeMax = 1;
        for (int i = 0; i < 25; ++i)
            QVERIFY(b.verse(1));
        QVERIFY(pH() > 11);
        sim.terminate();
        sim.waitForFinished(3000);
    }
};

QTEST_GUILESS_MAIN(TestDosage)
#include "tst_dosage.moc"
