// The burette driver against the simulated Titronic on a pseudo-terminal: identification and
// preparation, volume read-back, additions and their rounding, and a burette that goes silent.
#include "bancburette.h"
#include "burette/dosage.h"
#include "serial/voiesserie.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cmath>

using Reponses = QMap<QByteArray, QByteArray>;
// Registering the map type lets it serve as a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Reponses)

namespace {
// A script answering the commands of the map (answers as given, CR LF added unless empty).
BancBurette::Script repondPar(const Reponses& reponses) {
    // The map is captured by value, so the script outlives the caller's map; commands outside it
    // get std::nullopt and are left to the bench.
    return [reponses](const QByteArray& ligne) -> std::optional<QByteArray> {
        if (!reponses.contains(ligne)) return std::nullopt;
        const QByteArray r = reponses.value(ligne);
        // An empty answer stays empty, so a row can make the burette silent instead of sending a
        // blank line.
        return r.isEmpty() ? r : r + "\r\n";
    };
}
} // namespace

class TestBurette : public QObject {
    Q_OBJECT
    QTemporaryDir dossier;

private Q_SLOTS:
    void initTestCase() { banc::reglagesPrives(dossier); }

    void initialisation_data() {
        QTest::addColumn<bool>("universelle");
        QTest::addColumn<Reponses>("reponses");
        QTest::addColumn<bool>("reussie");
        QTest::addColumn<QString>("erreur");
        QTest::addColumn<double>("capacite");
        QTest::addColumn<QList<QByteArray>>("envoye");
        // Expected command sequences: the universal model gets an extra 99AA01 right after
        // identification.
        const QList<QByteArray> basic{"01RH", "01RA", "01GDM10,0", "01MO2"};
        const QList<QByteArray> universal{"01RH", "99AA01", "01RA", "01GDM10,0", "01MO2"};
        QTest::newRow("universal") << true << Reponses{} << true << "" << 20.0 << universal;
        QTest::newRow("basic") << false << Reponses{} << true << "" << 20.0 << basic;
        // The capacity comes from the number after the colon: "5A" falls back to 20, while an
        // answer with no colon leaves the 33 preset below.
        QTest::newRow("capacité 50")
            << false << Reponses{{"01RA", "01RA:50"}} << true << "" << 50.0 << basic;
        QTest::newRow("capacité illisible")
            << false << Reponses{{"01RA", "01RA:5A"}} << true << "" << 20.0 << basic;
        QTest::newRow("sans deux-points")
            << false << Reponses{{"01RA", "01RA 50"}} << true << "" << 33.0 << basic;
        // A foreign answer stops after one identification request; a silent burette is asked twice
        // before failing.
        QTest::newRow("aucune burette")
            << false << Reponses{{"01RH", "01 pompe P1"}} << false
            << "Burette Schott Titronic non trouvée" << 33.0 << QList<QByteArray>{"01RH"};
        QTest::newRow("muette") << false << Reponses{{"01RH", ""}} << false
                                << "Burette Schott Titronic non trouvée" << 33.0
                                << QList<QByteArray>{"01RH", "01RH"};
    }
    void initialisation() {
        QFETCH(bool, universelle);
        QFETCH(Reponses, reponses);
        QFETCH(bool, reussie);
        ReglagesBurette r;
        r.universelle = universelle;
        BancBurette banc(r);
        banc.script = repondPar(reponses);
        // Preset to 33 so the rows whose capacity answer is not used show that ValMaxi was left
        // alone.
        banc.burette.ValMaxi = 33;
        QCOMPARE(banc.burette.initBurette(), reussie);
        QTEST(banc.burette.erreurInit, "erreur");
        QTEST(banc.burette.ValMaxi, "capacite");
        QTEST(banc.lignes(), "envoye");
        // busy must be cleared whether the initialisation succeeds or fails.
        QVERIFY(!banc.burette.busy);
    }

    // A first identification that is empty or "ERROR" is asked again once.
    void identificationRedemandee_data() {
        QTest::addColumn<QByteArray>("premiere");
        QTest::newRow("vide") << QByteArray();
        QTest::newRow("erreur") << QByteArray("01ERROR\r\n");
    }
    void identificationRedemandee() {
        QFETCH(QByteArray, premiere);
        BancBurette banc;
        int demandes = 0;
        banc.script = [&](const QByteArray& ligne) -> std::optional<QByteArray> {
            // demandes only counts 01RH lines; the second request gets nullopt and so the bench's
            // own answer, which holds "universal".
            if (ligne == "01RH" && ++demandes == 1) return premiere;
            return std::nullopt;
        };
        QVERIFY(banc.burette.initBurette());
        QCOMPARE(demandes, 2);
        QVERIFY(banc.burette.identification.contains("universal"));
        QVERIFY(!banc.burette.enPanne());
    }

    // An exchange asked for from an event handled while another waits sends nothing.
    void echangeImbrique() {
        BancBurette banc;
        banc.script = [&](const QByteArray& ligne) -> std::optional<QByteArray> {
            if (ligne != "01VO") return std::nullopt;
            // The answer arrives 150 ms later, so the volume() call below waits in an event loop,
            // during which the 30 ms timer fires.
            QTimer::singleShot(150, &banc.terminal,
                               [&] { banc.terminal.ecrit("01V=  1.500\r\n"); });
            return QByteArray();
        };
        QByteArray imbrique = "?";
        double volumeImbrique = -1;
        bool verseImbrique = true;
        int points = 0;
        const double volumes[1] = {0};
        // A one-sample store whose add-sample callback counts calls; that count must stay 0
        // because the nested step is refused.
        const TMagasinDosage magasin{{}, volumes, [] { return 1; }, [&] { ++points; }, [] {}, {}};
        TResultatDosage etape = rdPoint;
        // Each nested call is made while the outer volume() waits: reading returns empty, volume()
        // returns volumeVerse without asking, verse refuses and the dosing step only waits.
        QTimer::singleShot(30, [&] {
            imbrique = banc.burette.lit("RH", 4);
            volumeImbrique = banc.burette.volume();
            verseImbrique = banc.burette.verse(0.1);
            etape = EtapeDosage(banc.burette, magasin);
        });
        banc.burette.volumeVerse = 0.7;
        QCOMPARE(banc.burette.volume(), 1.5);
        QCOMPARE(imbrique, QByteArray());
        QCOMPARE(volumeImbrique, 0.7);
        QVERIFY(!verseImbrique);
        QCOMPARE(int(etape), int(rdAttente));
        QCOMPARE(points, 0);
        // Only the outer request reached the line; none of the nested calls wrote anything.
        QCOMPARE(banc.lignes(), QList<QByteArray>{"01VO"});
    }

    void volume_data() {
        QTest::addColumn<QByteArray>("reponse");
        QTest::addColumn<double>("volume");
        QTest::newRow("blancs") << QByteArray("01V=  12.345") << 12.345;
        // When no number can be read the last known volumeVerse, 0.7, is kept; "1.2.3" instead
        // reads as NaN.
        QTest::newRow("sans chiffre") << QByteArray("01V= ml") << 0.7;
        QTest::newRow("sans V=") << QByteArray("01READY") << 0.7;
        QTest::newRow("dernier octet seul") << QByteArray("01V=5") << 0.7;
        QTest::newRow("pas un nombre") << QByteArray("01V=1.2.3 ml") << qQNaN();
    }
    void volume() {
        QFETCH(QByteArray, reponse);
        QFETCH(double, volume);
        BancBurette banc;
        banc.script = repondPar({{"01VO", reponse}});
        banc.burette.volumeVerse = 0.7;
        const double lu = banc.burette.volume();
        QVERIFY2(std::isnan(volume) ? std::isnan(lu) : lu == volume,
                 qPrintable(QString::number(lu)));
    }

    // The addition is clamped, then rounded down to a whole number of VolumeMin with the quotient
    // in extended precision.
    void verse_data() {
        QTest::addColumn<double>("demande");
        QTest::addColumn<double>("mini");
        QTest::addColumn<double>("maxi");
        QTest::addColumn<QByteArray>("envoye");
        // 0.237 / 0.05 = 4.74 floors to 4 steps, 0.20; a NaN request becomes VolumeMin. Since 0.1
        // as a double is slightly above 0.1, the extended quotient 0.5/0.1 lies just under 5 and
        // floors to 4, giving 0.40; 1/0.01 likewise gives 99 steps.
        QTest::newRow("arrondi inférieur") << 0.237 << 0.05 << 0.5 << QByteArray("01DA0.20");
        QTest::newRow("NaN") << qQNaN() << 0.05 << 0.5 << QByteArray("01DA0.05");
        QTest::newRow("maxi 0,5 pas 0,04") << 2.0 << 0.04 << 0.5 << QByteArray("01DA0.48");
        QTest::newRow("maxi 0,5 pas 0,05") << 2.0 << 0.05 << 0.5 << QByteArray("01DA0.45");
        QTest::newRow("0,5 pas 0,1") << 0.5 << 0.1 << 1.0 << QByteArray("01DA0.40");
        QTest::newRow("1 pas 0,01") << 1.0 << 0.01 << 1.0 << QByteArray("01DA0.99");
        QTest::newRow("0,2 pas 0,01") << 0.2 << 0.01 << 1.0 << QByteArray("01DA0.20");
    }
    void verse() {
        QFETCH(double, mini);
        QFETCH(double, maxi);
        QFETCH(double, demande);
        BancBurette banc;
        QVERIFY(banc.prepare());
        TburetteRS232& b = banc.burette;
        b.VolumeMin = mini;
        b.VolumeMax = maxi;
        // With ValeurCourante at 1, volumeVerse and the progress signal must show 1 + v, while
        // volume() reads back only the burette's own count v.
        b.ValeurCourante = 1;
        QSignalSpy progression(&b, &TburetteRS232::progressionVerse);
        QVERIFY(b.verse(demande));
        QTEST(banc.lignes().last(), "envoye");
        const double v = banc.lignes().last().mid(4).toDouble();
        // For an addition of 0.20 this is 60 × 0.20 / 3000 = 0.004.
        QCOMPARE(b.deltatVerse, 60 * v / 3000);
        QCOMPARE(b.volumeVerse, 1 + v);
        QVERIFY(!progression.isEmpty());
        QCOMPARE(progression.last().at(0).toDouble(), 1 + v);
        QCOMPARE(b.volume(), v);
    }

    // A burette that stops answering ends the titration with a clear text, and is asked for no
    // further addition; a lost port says so.
    void panne() {
        ReglagesBurette r;
        // The simulated burette handles one addition and then stops answering, as the next checks
        // show.
        r.panneApres = 1;
        BancBurette banc(r);
        QVERIFY(banc.prepare());
        TburetteRS232& b = banc.burette;
        QVERIFY(b.verse(0.1));
        QVERIFY(!b.enPanne());
        QVERIFY(!b.verse(0.1));
        // Silent long enough (a few exchanges, more than a second): out of order.
        QVERIFY(banc::attend([&] { return (void)b.volume(), b.enPanne(); }, 5000));
        QCOMPARE(b.erreurBurette, QStringLiteral("La burette ne répond plus"));
        const auto ajouts = [&] {
            const QList<QByteArray> l = banc.lignes();
            return std::count_if(l.begin(), l.end(),
                                 [](const QByteArray& x) { return x.startsWith("01DA"); });
        };
        // Two addition commands went out, the answered one and the unanswered one; once out of
        // order, verse sends nothing more.
        QCOMPARE(ajouts(), 2);
        QVERIFY(!b.verse(0.1));
        QCOMPARE(ajouts(), 2);
        // initBurette starts afresh, and reports the silence.
        QVERIFY(!b.initBurette());

        BancBurette perdu;
        QVERIFY(perdu.prepare());
        // Closing the port makes verse fail with the serial-port message instead of the silence
        // one.
        perdu.port.setOpen(false);
        QVERIFY(!perdu.burette.verse(0.1));
        QCOMPARE(perdu.burette.erreurBurette, QStringLiteral("Problème voie série Burette"));
    }

    // Reset: BF, RS until READY, BN; the burette's count and ValeurCourante back to 0.
    void reset() {
        ReglagesBurette r;
        r.dureeReset = 0.3;
        BancBurette banc(r);
        QVERIFY(banc.prepare());
        TburetteRS232& b = banc.burette;
        QVERIFY(b.verse(0.3));
        b.ValeurCourante = 0.3;
        QVERIFY(b.reset());
        QCOMPARE(b.ValeurCourante, 0.0);
        QCOMPARE(b.volume(), 0.0);
        QList<QByteArray> l = banc.lignes();
        // Lines before 01BF come from prepare and the addition; 01RS must be repeated at least
        // twice before READY.
        l = l.mid(l.indexOf("01BF"));
        QVERIFY(l.count("01RS") >= 2);
        QCOMPARE(l.first(), QByteArray("01BF"));
        // The line after 01BN is the read-back requested by b.volume() above.
        QCOMPARE(l.at(l.size() - 2), QByteArray("01BN"));
    }

    // The burette keeps its own port. A missing one is refused without touching a channel's
    // (a pH meter whose answers hold a "T", as a burette's do), and so is a channel's port; a
    // port chosen again without a test is bound and identified; an identification that failed
    // leaves the burette unidentified.
    void lieBurette() {
        // Both simulated burettes take their time in seconds from this one clock.
        QElapsedTimer chrono;
        chrono.start();
        BuretteSimulee premiere({}), seconde({});
        TerminalSimule lignePH, ligne2, ligne4, ligne5;
        // The pH meter's answer contains a 'T', so an identification test based on that letter
        // alone would accept it.
        lignePH.setRepondeur([](const QByteArray&) { return QByteArray("TEMP 25.0 pH 7.01\r\n"); });
        ligne2.setRepondeur(
            [&](const QByteArray& r) { return premiere.recoit(r, chrono.elapsed() / 1E3); });
        ligne4.setRepondeur(
            [&](const QByteArray& r) { return seconde.recoit(r, chrono.elapsed() / 1E3); });
        ligne5.setRepondeur([](const QByteArray&) { return QByteArray("HELLO\r\n"); });
        banc::aucunPort();
        banc::pointeCom(1, lignePH.slave());
        banc::pointeCom(2, ligne2.slave());
        banc::pointeCom(4, ligne4.slave());
        banc::pointeCom(5, ligne5.slave());
        TVoiesSerie voies([](TApdComPort*, quint16) {});
        Tappareil ph;
        ph.ComNumber = 1;
        ph.Baud = 9600;
        ph.DataBits = 8;
        QVERIFY(voies.setVoieSerieApp(ph, false));
        // Ports already used by channels; COM1 belongs to the pH channel opened above.
        const int portsVoies[] = {1};
        TburetteRS232 b;
        QString erreur;
        // COM3 points to no terminal and COM1 belongs to a channel: both are refused with the same
        // message, and ComNumber is kept.
        for (const int com : {3, 1}) {
            b.ComNumber = quint16(com);
            QVERIFY(!LieBurette(b, voies, false, portsVoies, erreur));
            QCOMPARE(erreur, QStringLiteral("Problème voie série Burette"));
            QCOMPARE(b.ComNumber, quint16(com));
            QVERIFY(!b.VoieSerie && b.identification.isEmpty());
        }
        // The channel's port keeps its baud rate and trigger, and nothing is written to the pH
        // meter.
        QCOMPARE(voies.voieSerieCin(1)->Baud(), 9600);
        QVERIFY(voies.voieSerieCin(1)->OnTriggerAvail());
        banc::laisse(100);
        QVERIFY(lignePH.recu().isEmpty());

        // Moving from COM2 to COM4 rebinds the burette to the channel port of the new number and
        // identifies it again.
        for (const int com : {2, 4}) {
            b.ComNumber = quint16(com);
            QVERIFY2(LieBurette(b, voies, false, portsVoies, erreur), qPrintable(erreur));
            QCOMPARE(b.VoieSerie, voies.voieSerieCin(com));
            QVERIFY(b.identification.contains('T'));
        }
        QVERIFY(ligne4.recu().startsWith("01RH\r\n"));

        b.ComNumber = 5;
        // An answer that is not a burette's fails each time and leaves the identification empty,
        // even after an earlier success.
        for (int essai = 0; essai < 2; ++essai) {
            QVERIFY(!LieBurette(b, voies, false, portsVoies, erreur));
            QCOMPARE(erreur, QStringLiteral("Burette Schott Titronic non trouvée"));
            QVERIFY(b.identification.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestBurette)
#include "tst_burette.moc"
