// Whole titrations run by the acquisition engine: the simulated Titronic fills a simulated
// beaker whose pH a polled pH meter reads, both on pseudo-terminals, the engine's clock driven
// by the test.
#include "../commun/bancacquisition.h"

#include "base/fichierini.h"
#include "base/utilitaires.h"
#include "becher.h"
#include "burette/buretters232.h"
#include "burettesimulee.h"
#include "instruments/listeappareil.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <cmath>

// The simulated Titronic on COM7 filling a beaker of `espece`, whose pH a polled pH meter on COM2
// reads, and the engine set up in the burette mode with that pH meter on channel 0.
class Montage {
public:
    explicit Montage(const QString& espece, double derive = -1) {
        chrono.start();
        ReglagesBurette rb;
        rb.capacite = 25;
        rb.dureeReset = 0;
        simulee = std::make_unique<BuretteSimulee>(rb);
        ligneBurette.setRepondeur(
            [this](const QByteArray& recu) { return simulee->recoit(recu, secondes()); });
        banc::pointeCom(7, ligneBurette.slave());
        ReglagesBecher rp;
        rp.choisit(espece);
        rp.constanteTemps = 0;
        becher = std::make_unique<Becher>(rp, [this](double t) { return simulee->volume(t); });
        ph = appareilSurDemande(2, "M\r");
        ph->Precision = 4;
        ph->Derive = derive;
        TburetteRS232& b = banc.a().burette();
        b.LitIni(QStringLiteral("BuretteTelmira"), TFichierIni::depuisOctets(catalogueEmbarque()));
        b.ComNumber = 7;
        banc.prepare({ph.get()}, maBuretteTelmira);
    }
    ~Montage() {
        banc.fenetre.reset();
        installeModuleAppareils(std::move(ancien));
    }
    Montage(const Montage&) = delete;
    Montage& operator=(const Montage&) = delete;

    [[nodiscard]] double secondes() const { return double(chrono.nsecsElapsed()) / 1E9; }
    // One polling cycle, ended by the pH meter's answer.
    bool cycle() {
        const int demandes = phmetre.demandes;
        TAcquisition& f = banc.a();
        return banc.tick(
            500, [&] { return phmetre.demandes > demandes && f.VoieCourante == 0 && f.Reponse; });
    }

    QElapsedTimer chrono;
    std::unique_ptr<BuretteSimulee> simulee;
    TerminalSimule ligneBurette;
    std::unique_ptr<Becher> becher;
    InstrumentSimule phmetre{2, [this](int, const QByteArray&) {
                                 return QByteArray::number(becher->pH(secondes()), 'f', 3) + "\r";
                             }};
    // Installed before the engine is made, put back once it is gone.
    std::unique_ptr<TModuleAppareils> ancien =
        installeModuleAppareils(std::make_unique<TModuleAppareils>(QString()));
    std::unique_ptr<Tappareil> ph;
    BancAcquisition<> banc;
};

class TstTitrage : public QObject {
    Q_OBJECT
    QTemporaryDir reglages_;

private Q_SLOTS:
    void initTestCase() { banc::reglagesPrives(reglages_); }

    void titrage_data() {
        QTest::addColumn<QString>("acide");
        QTest::newRow("HCl") << "hcl";
        QTest::newRow("acétique") << "acetique";
    }
    // Small additions at the jump, large ones away from it, the steepest point at the
    // equivalence (20 mL), and the end past 95 % of the 25 mL unit.
    void titrage() {
        QFETCH(QString, acide);
        Montage m(acide);
        TAcquisition& f = m.banc.a();
        TburetteRS232& b = f.burette();
        Tappareil* ph = m.ph.get();
        auto& banc = m.banc;
        QCOMPARE(f.ModeAcq, maBuretteTelmira);
        QCOMPARE(f.EtatAcq, eaAttente);
        QVERIFY(b.identification.contains("universal"));
        // Deliveries of milliseconds rather than seconds.
        QVERIFY(b.ecrit("GDM6000,0", 6));
        b.vitesseVerse = 6000;
        b.VolumeMin = 0.05;
        b.VolumeMax = 0.5;
        b.ecartSensible = 0.1;

        // The reading shows before the titration starts, as it does for the user.
        QVERIFY(banc.tick(500, [&] { return !estNaN(ph->ValeurCourante); }));
        f.Acquerir();
        QCOMPARE(f.EtatAcq, eaEnCours);
        QCOMPARE(f.graphe.NbrePoints, 1);
        int cycles = 0;
        while (f.EtatAcq == eaEnCours && cycles < 3000) {
            QVERIFY(m.cycle());
            banc::laisse(2);
            ++cycles;
        }
        QCOMPARE(f.EtatAcq, eaTerminee);
        const TEchantillons& g = f.graphe;
        const int n = g.NbrePoints;
        const auto V = [&](int i) { return g.mondeX.valeur[i]; };
        const auto pH = [&](int i) { return g.mondeY[0].valeur[i]; };
        QCOMPARE(V(0), 0.0);
        QVERIFY(V(n - 1) > 0.95 * 25 && V(n - 2) <= 0.95 * 25);

        // The densest samples at the jump, the steepest point within 0.1 mL of 20 mL.
        double pasMin = 1, ouMin = 0, pasMax = 0, ouMax = 0, pente = 0, ouPente = 0;
        QVERIFY(!estNaN(pH(0)));
        for (int i = 1; i < n; ++i) {
            const double pas = V(i) - V(i - 1);
            if (pas < pasMin) pasMin = pas, ouMin = V(i);
            if (pas > pasMax) pasMax = pas, ouMax = V(i);
            if (pas > 0 && (pH(i) - pH(i - 1)) / pas > pente)
                pente = (pH(i) - pH(i - 1)) / pas, ouPente = (V(i) + V(i - 1)) / 2;
        }
        qInfo("%s : %d échantillons, ajouts de %.2f mL (à %.2f mL) à %.2f mL (à %.2f mL), "
              "point le plus raide à %.3f mL, %.1f s simulées en %d cycles",
              qPrintable(acide), n, pasMin, ouMin, pasMax, ouMax, ouPente,
              EcartSecondes(heureDuJour(), f.InstantDebut), cycles);
        QVERIFY2(std::abs(ouPente - 20) <= 0.1, qPrintable(QString::number(ouPente)));
        // Densest around the jump: no other millilitre holds as many samples.
        const auto compte = [&](double debut) {
            int k = 0;
            for (int i = 0; i < n; ++i)
                k += V(i) >= debut && V(i) < debut + 1;
            return k;
        };
        const int autourDe20 = compte(19.5);
        for (double debut = 0; debut < 24; debut += 0.25)
            if (debut + 1 <= 19.5 || debut >= 20.5)
                QVERIFY2(compte(debut) < autourDe20, qPrintable(QString::number(debut)));
        QVERIFY(pasMax >= 0.3);

        // The end of the titration places its equivalence point, saved with the page.
        ReglagesBecher rp;
        QVERIFY(rp.choisit(acide));
        QVERIFY(!f.analyses.isEmpty());
        const TTraceAnalyse& e = f.analyses.first();
        for (const TTraceAnalyse& t : f.analyses)
            qInfo("%s (%.4f ; %.4f)", qPrintable(t.texte), t.x, t.y);
        QVERIFY2(std::abs(e.x - 20) <= 0.05, qPrintable(e.texte));
        QVERIFY(f.InfosPage.Const1 && f.InfosPage.Const2);
        QCOMPARE(LitNombre(f.InfosPage.Valeur1), std::round(e.x * 100) / 100);
        // The half-equivalence of the weak acid only, at its pKa.
        QCOMPARE(f.analyses.size(), rp.pKa ? 2 : 1);
        if (rp.pKa)
            QVERIFY2(std::abs(f.analyses[1].y - *rp.pKa) <= 0.1, qPrintable(f.analyses[1].texte));
        // The same run mirrored about pH 7 is a base titrated by an acid: a falling curve.
        std::vector<double> volumes(g.mondeX.valeur.begin(), g.mondeX.valeur.begin() + n);
        std::vector<double> miroir;
        for (int i = 0; i < n; ++i)
            miroir.push_back(14 - pH(i));
        const auto d = PointEquivalence(volumes, miroir);
        QVERIFY(d && std::abs(d->x - 20) <= 0.05 && d->pente < 0);
    }

    // The titration judges stability by its own threshold, read at each decision: the pH
    // meter's description keeps its own Derive, and a threshold changed during the run counts
    // at the next cycle (0 lets no reading settle).
    void seuilDosage() {
        Montage m(QStringLiteral("hcl"), 0.5);
        TAcquisition& f = m.banc.a();
        TburetteRS232& b = f.burette();
        QCOMPARE(f.ModeAcq, maBuretteTelmira);
        QCOMPARE(m.ph->Derive, 0.5);
        QVERIFY(b.ecrit("GDM6000,0", 6));
        b.vitesseVerse = 6000;
        // No addition during the test: each would start the stability tests afresh.
        b.DeltatMin = 58;
        b.DeltatMax = 60;
        QVERIFY(m.banc.tick(500, [&] { return !estNaN(m.ph->ValeurCourante); }));
        f.Acquerir();
        QCOMPARE(f.EtatAcq, eaEnCours);
        QSignalSpy stabilite(&f, &TAcquisition::stabiliteVoie);
        for (int i = 0; i < 8; ++i)
            QVERIFY(m.cycle());
        QVERIFY(!stabilite.isEmpty() && stabilite.last().at(1).toBool());
        b.ecartStable = 0;
        QVERIFY(m.cycle());
        QCOMPARE(stabilite.last().at(1).toBool(), false);
        QCOMPARE(m.ph->Derive, 0.5);
        f.Termine();
    }
};

QTEST_GUILESS_MAIN(TstTitrage)
#include "tst_titrage.moc"
