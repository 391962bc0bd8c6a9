// The request/answer cycle against instruments played on pseudo-terminals.
#include "../commun/bancacquisition.h"

#include "base/utilitaires.h"
#include "serial/apdcomport.h"

#include <QSignalSpy>
#include <atomic>
#include <thread>

// QFETCH and QTest::addColumn only accept types known to the meta-type system, so the abscissa
// enum must be declared here before appareilMaitre_data can carry it in a column.
Q_DECLARE_METATYPE(TabscisseMaitre)

namespace {
// Fixed notation with two decimals, so every simulated answer carries decimals: 7.01 gives "7.01"
// and 21 gives "21.00".
QByteArray nombre(double x) {
    return QByteArray::number(x, 'f', 2);
}
// The value the program reads from that text.
double lu(double x) {
    // Passes the number through its two-decimal text. Values such as 7 + s / 100.0 may differ in
    // their last bits from the double parsed back from "7.03", and comparing against lu() matches
    // what the program parsed.
    return nombre(x).toDouble();
}
} // namespace

// Each private slot is one test case, run in declaration order. The settings folder lives as long
// as the object, so every case runs under the same private settings.
class TstCycle : public QObject {
    Q_OBJECT
    QTemporaryDir reglages_;

private Q_SLOTS:
    // Runs once before the first case, so no case reads or writes the user's real settings.
    void initTestCase() { reglagesPrives(reglages_); }

    // A meter that reports pH and temperature in one answer: one request per cycle fills both.
    void uneDemandePourDeuxVoies() {
        // The k-th request, counting from 1, gets STX, the pH 7 + k/100, a space, the temperature
        // 20 + k, then NUL, CR and LF. The length 3 is needed because a QByteArray built from a C
        // string would stop at the NUL. The first answer is "7.01 21.00".
        InstrumentSimule phmetre(1, [](int k, const QByteArray&) {
            return QByteArray("\x02") + nombre(7 + k / 100.0) + ' ' + nombre(20 + k) +
                   QByteArray("\0\r\n", 3);
        });
        // Both channels use the same request on COM1. The case expects a single request per cycle
        // to fill both channels: one request gives one answer and two values.
        auto ph = appareilSurDemande(1, "M\r");
        auto temp = appareilSurDemande(1, "M\r", QStringLiteral("T"), 2);
        // With a pH channel the default upper limit appears to be 14 (see depassement). Raising it
        // keeps 21..25 in range, so no out-of-range question interrupts the cycle.
        temp->ValMaxi = 100;
        BancAcquisition<> banc;
        TAcquisition& f = banc.a();
        banc.prepare({ph.get(), temp.get()}, maTemps);
        QCOMPARE(f.EtatAcq, eaAttente);
        QVERIFY(ph->VoieSerieOK && temp->VoieSerieOK);
        // The second channel sharing the first one's request gets no extra delay, unlike a channel
        // with its own request on the same line.
        QCOMPARE(temp->Attente, quint16(0));

        // Records each valeurVoie emission; the first argument is the channel index.
        QSignalSpy valeurs(&f, &TAcquisition::valeurVoie);
        QVERIFY(banc.tick(1000, [&] { return temp->ValeurCourante == 21; }));
        QCOMPARE(ph->ValeurCourante, 7.01);
        QCOMPARE(phmetre.demandes, 1);
        // VoieCourante back at 0 shows that the cycle over both channels is complete.
        QCOMPARE(f.VoieCourante, quint8(0));
        QCOMPARE(valeurs.size(), 2);
        QCOMPARE(valeurs[0][0].toInt(), 0);
        QCOMPARE(valeurs[1][0].toInt(), 1);

        // Acquerir records the first sample at once, with no clock tick, hence the plain wait.
        f.Acquerir();
        QCOMPARE(f.EtatAcq, eaEnCours);
        QVERIFY(banc.attend([&] { return f.graphe.NbrePoints == 1; }));
        for (int s = 1; s <= 3; ++s)
            QVERIFY(banc.tick(1000, [&] { return f.graphe.NbrePoints == s + 1; }));
        // Five requests: one before Acquerir, one for the first sample, and one for each of the
        // three ticks.
        QCOMPARE(phmetre.demandes, 5);
        // Sample 3 is taken at t = 3 s from request 5: pH 7 + 5/100 = 7.05 and T 20 + 5 = 25.
        QCOMPARE(f.graphe.mondeX.valeur[3], 3.0);
        QCOMPARE(f.graphe.mondeY[0].valeur[3], 7.05);
        QCOMPARE(f.graphe.mondeY[1].valeur[3], 25.0);
        // The grid shows the decimals the instrument sent.
        QCOMPARE(f.TexteValeur(1, 3), QStringLiteral("25.00"));
        // Samples taken but not yet saved leave the acquisition marked as unsaved.
        QVERIFY(!f.dataSaved);
    }

    // A port held by another program is named with its reason as soon as the set-up is bound,
    // before the first tick.
    void portTenuNommeAussitot() {
        InstrumentSimule ph(1, [](int, const QByteArray&) { return QByteArray("7.00\r"); });
        // A second port object opens COM1 first, so the acquisition's own open of that port is
        // refused.
        TApdComPort tenant(1);
        tenant.setOpen(true);
        auto a = appareilSurDemande(1, "M\r");
        BancAcquisition<> banc;
        banc.prepare({a.get()}, maTemps);
        // The message names the instrument and the port, then the pseudo-terminal device path and
        // the reason, before any cycle has run.
        QVERIFY2(banc.a().TexteProbleme().startsWith(
                     QStringLiteral("Pas de réponse : Essai pH — COM1 (%1) : port déjà ouvert")
                         .arg(ph.terminal.slave())),
                 qPrintable(banc.a().TexteProbleme()));
        QVERIFY(banc.a().muette(0));
    }

    // Two instruments on one line with their own requests: the second is asked once the first
    // has answered, after the first one's delay.
    void deuxDemandesSurUnPort() {
        // Answers depend on the request: "A\r" gets 7.00 and anything else gets 3.00, so each
        // channel's value shows which request it answered.
        InstrumentSimule ligne(1, [](int, const QByteArray& d) {
            return d == "A\r" ? QByteArray("7.00\r") : QByteArray("3.00\r");
        });
        auto a = appareilSurDemande(1, "A\r");
        auto b = appareilSurDemande(1, "B\r", QStringLiteral("pX"));
        a->Delai = 400;
        b->Delai = 700;
        BancAcquisition<> banc;
        TAcquisition& f = banc.a();
        banc.prepare({a.get(), b.get()}, maTemps);
        // The second instrument on the line waits for the first one's delay (400 ms), not its own.
        QCOMPARE(b->Attente, quint16(400));
        // With two delayed requests on one line, the engine raises its minimum δt to 2 s, and the
        // chosen δt must respect it.
        QCOMPARE(f.DeltatMin, quint16(2));
        QVERIFY(f.DeltatMesure >= 2);

        // The clock is allowed to move during the wait so that the 400 ms delay can elapse; it is
        // stopped again right after.
        banc.faitAvancerHorloge(true);
        QVERIFY(banc.tick(0, [&] { return b->ValeurCourante == 3.0; }));
        banc.faitAvancerHorloge(false);
        // The requests reach the line in channel order, A before B.
        QCOMPARE(ligne.vues, (std::vector<QByteArray>{"A\r", "B\r"}));
        QCOMPARE(a->ValeurCourante, 7.0);
        // 400 ms are 7 ticks of 55 ms.
        QVERIFY2(ligne.instants[1] - ligne.instants[0] >= 7 * 55,
                 qPrintable(QString::number(ligne.instants[1] - ligne.instants[0])));
    }

    // Two instruments on two ports. The k-th answer is k on COM1 and 10 + k on COM2, and each port
    // is asked once per tick.
    void deuxPorts() {
        InstrumentSimule un(1, [](int k, const QByteArray&) { return nombre(k) + "\r"; });
        InstrumentSimule deux(2, [](int k, const QByteArray&) { return nombre(10 + k) + "\r"; });
        auto a = appareilSurDemande(1, "A\r");
        auto b = appareilSurDemande(2, "A\r", QStringLiteral("pX"));
        b->ValMaxi = 100;
        BancAcquisition<> banc;
        TAcquisition& f = banc.a();
        banc.prepare({a.get(), b.get()}, maTemps);
        QCOMPARE(a->VoieSerie->ComNumber(), quint16(1));
        QCOMPARE(b->VoieSerie->ComNumber(), quint16(2));
        // Tick k gives both ports their k-th answer: 1 and 11, then 2 and 12, then 3 and 13.
        for (int k = 1; k <= 3; ++k) {
            QVERIFY(banc.tick(1000, [&] { return b->ValeurCourante == 10 + k; }));
            QCOMPARE(a->ValeurCourante, double(k));
        }
        QCOMPARE(un.demandes, 3);
        QCOMPARE(deux.demandes, 3);
        QCOMPARE(f.TexteProbleme(), QString());
    }

    // The sampling timer itself starts the cycles.
    void minuterieBranchee() {
        InstrumentSimule un(1, [](int, const QByteArray&) { return QByteArray("5.5\r"); });
        auto a = appareilSurDemande(1, "A\r");
        BancAcquisition<> banc;
        TAcquisition& f = banc.a();
        f.AppareilAcq[0] = a.get();
        f.graphe.NbreVoies = 1;
        // InitAttente alone, without prepare, arms the sampling timer at 1 s.
        f.InitAttente();
        QVERIFY(f.Timer.isActive());
        QCOMPARE(f.Timer.interval(), 1000);
        // No tick is forced here: the value arrives only because the armed timer fired and started
        // a cycle.
        QVERIFY(banc.attend([&] { return a->ValeurCourante == 5.5; }));
    }

    // A meter sending a line every second, δt 10 s: a sample every 10 s only, and only fresh
    // records are taken.
    void continuDeltat10() {
        // The meter ignores requests; the case writes its records straight onto the terminal.
        InstrumentSimule meter(1, [](int, const QByteArray&) { return QByteArray(); });
        auto a = appareilContinu(1);
        BancAcquisition<> banc;
        TAcquisition& f = banc.a();
        // A 120 s run with δt 10 s.
        f.DureeMesure = 120;
        f.DeltatMesure = 10;
        banc.prepare({a.get()}, maTemps);
        // Three lines in one burst, the last ended by CR alone: only the latest counts.
        meter.terminal.ecrit("pH 6.01\r\npH 6.02\r\npH 6.03\r\npH 6.04\r");
        QVERIFY(banc.attend([&] { return a->ValeurCourante == 6.04; }));
        f.Acquerir();
        QCOMPARE(f.EtatAcq, eaEnCours);
        // A continuous instrument gives no sample on Acquerir itself.
        QCOMPARE(f.graphe.NbrePoints, 0);
        for (int s = 1; s <= 35; ++s) {
            banc.horloge_->avance(1000);
            // The leading LF completes the previous record, which ended in CR. At second s the
            // meter reports 7 + s/100.
            meter.terminal.ecrit("\npH " + nombre(7 + s / 100.0) + "\r");
            QVERIFY(banc.attend([&] { return a->ValeurCourante == lu(7 + s / 100.0); }));
            // The sampling timer is fired by hand every fifth second, so only some calls fall on a
            // sampling instant.
            if (s % 5 == 0) f.TimerTimer();
        }
        // Four samples, at 1, 10, 20 and 30 s. The calls at 5, 15, 25 and 35 s fall between
        // sampling instants and record nothing.
        QCOMPARE(f.graphe.NbrePoints, 4);
        const std::vector<double> t(f.graphe.mondeX.valeur.begin(),
                                    f.graphe.mondeX.valeur.begin() + 4);
        QCOMPARE(t, (std::vector<double>{1, 10, 20, 30}));
        // Sample 1, at 10 s, holds the record of that second: 7 + 10/100 = 7.10.
        QCOMPARE(f.graphe.mondeY[0].valeur[1], 7.10);
        QCOMPARE(f.TexteProbleme(), QString());

        // Silent instrument: no answer reported, no stale sample.
        for (int s = 0; s < 12; ++s) {
            banc.horloge_->avance(1000);
            f.TimerTimer();
        }
        QCOMPARE(f.TexteProbleme(), QStringLiteral("Pas de réponse : Essai pH"));
        QCOMPARE(f.graphe.NbrePoints, 4);
    }

    // One row per abscissa mode: elapsed time, sample index, or the master's own value.
    void appareilMaitre_data() {
        QTest::addColumn<TabscisseMaitre>("abscisse");
        QTest::newRow("temps") << amTemps;
        QTest::newRow("index") << amIndex;
        QTest::newRow("voie0") << amVoie0;
    }
    // The master sends records; each one asks the polled instrument on the other port and
    // gives a sample.
    void appareilMaitre() {
        QFETCH(TabscisseMaitre, abscisse);
        InstrumentSimule maitre(1, [](int, const QByteArray&) { return QByteArray(); });
        // The polled instrument on COM2 answers 20 + k to its k-th request.
        InstrumentSimule autre(2, [](int k, const QByteArray&) { return nombre(20 + k) + "\r"; });
        auto m = appareilContinu(1);
        // This range becomes the abscissa range when the abscissa is channel 0.
        m->ValMini = 2;
        m->ValMaxi = 12;
        auto b = appareilSurDemande(2, "T\r", QStringLiteral("T"));
        b->ValMaxi = 100;
        BancAcquisition<> banc;
        TAcquisition& f = banc.a();
        f.graphe.AbscisseMaitre = abscisse;
        banc.prepare({m.get(), b.get()}, maAppareilMaitre);
        QCOMPARE(f.EtatAcq, eaAttente);
        // In master mode no sampling timer runs: the master's records drive every cycle.
        QVERIFY(!f.Timer.isActive());
        QCOMPARE(f.graphe.voieMaitre, indiceVoie(0));
        if (abscisse == amVoie0) {
            QCOMPARE(f.graphe.mondeX.mini, 2.0);
            QCOMPARE(f.graphe.mondeX.maxi, 12.0);
            QCOMPARE(f.graphe.mondeX.Nom, QStringLiteral("pH"));
        }
        // The first record triggers request 1 on COM2, whose answer is 21.
        maitre.terminal.ecrit("pH 3.00\r\n");
        QVERIFY(banc.attend([&] { return b->ValeurCourante == 21; }));
        QCOMPARE(m->ValeurCourante, 3.0);
        f.Acquerir();
        QCOMPARE(f.EtatAcq, eaEnCours);
        // Acquerir records one sample at once from the record already received.
        QCOMPARE(f.graphe.NbrePoints, 1);
        for (int k = 1; k <= 4; ++k) {
            // 50 s between records. With amTemps this gives abscissas 50, 100, 150 and 200.
            banc.horloge_->avance(50000);
            maitre.terminal.ecrit("pH " + nombre(3 + k) + "\r\n");
            QVERIFY(banc.attend([&] { return f.graphe.NbrePoints == k + 1; }));
            QVERIFY(banc.attend([&] { return b->ValeurCourante == 21 + k; }));
        }
        // One request per record: the one before Acquerir plus four.
        QCOMPARE(autre.demandes, 5);
        const Tmonde& X = f.graphe.mondeX;
        const std::vector<double> x(X.valeur.begin(), X.valeur.begin() + 5);
        if (abscisse == amTemps) {
            QCOMPARE(x, (std::vector<double>{0, 50, 100, 150, 200}));
            // 150 passed the axis' end (the duration, 120): it grew to 1.5 times that.
            QCOMPARE(X.maxi, 225.0);
        } else if (abscisse == amIndex) {
            QCOMPARE(x, (std::vector<double>{1, 2, 3, 4, 5}));
        } else {
            QCOMPARE(x, (std::vector<double>{3, 4, 5, 6, 7}));
        }
        // The other channel holds the answer to the previous record.
        QCOMPARE(f.graphe.mondeY[1].valeur[4], 24.0);
        // The master's own value in sample 4 comes from record k = 4: 3 + 4 = 7.
        QCOMPARE(f.graphe.mondeY[0].valeur[4], 7.0);
    }

    // Columns: the instrument's answer, the queued dialog answers, the limits expected afterwards,
    // and whether the value is dropped as NaN.
    void depassement_data() {
        QTest::addColumn<QByteArray>("reponse");
        QTest::addColumn<QList<bool>>("reponses");
        QTest::addColumn<double>("mini");
        QTest::addColumn<double>("maxi");
        QTest::addColumn<bool>("nan");
        // In both accepted rows the limit moves past the value by a tenth of the former 0..14
        // span: 15 + 1.4 = 16.4, and -2 − 1.4 = -3.4.
        QTest::newRow("15 oui") << QByteArray("15\r") << QList<bool>{true} << 0.0 << 16.4 << false;
        QTest::newRow("-2 oui") << QByteArray("-2\r") << QList<bool>{true} << -3.4 << 14.0 << false;
        // Two refusals: "Non" to "valeur correcte ?", then "Non" to "Ne plus poser la question ?".
        QTest::newRow("15 non") << QByteArray("15\r") << QList<bool>{false, false} << 0.0 << 14.0
                                << true;
    }
    void depassement() {
        QFETCH(QByteArray, reponse);
        QFETCH(QList<bool>, reponses);
        InstrumentSimule un(1, [&](int, const QByteArray&) { return reponse; });
        auto a = appareilSurDemande(1, "A\r");
        // Filtering off means an out-of-range value raises the question instead of being dropped
        // silently.
        a->FiltrageDepassement = false;
        BancAcquisition<> banc;
        TAcquisition& f = banc.a();
        banc.prepare({a.get()}, maTemps);
        banc.dialogues_->reponses = reponses;
        QVERIFY(banc.tick(1000, [&] { return un.demandes == 1 && f.Reponse; }));
        QVERIFY(banc.dialogues_->vus.first().endsWith(QStringLiteral(" valeur correcte ?")));
        QTEST(a->ValMini, "mini");
        QTEST(a->ValMaxi, "maxi");
        QCOMPARE(f.graphe.mondeY[0].mini, a->ValMini);
        QCOMPARE(f.graphe.mondeY[0].maxi, a->ValMaxi);
        QTEST(estNaN(a->ValeurCourante), "nan");
        // The rest of the case applies only to the refused reading.
        if (!estNaN(a->ValeurCourante)) return;
        QCOMPARE(banc.dialogues_->vus.size(), 2);
        QCOMPARE(banc.dialogues_->vus[1], QStringLiteral("Ne plus poser la question ?"));
        // "Non": asked again; then "Oui" to the second question filters silently. The question
        // comes after the cycle: the sample it took keeps the reading.
        f.Acquerir();
        banc.dialogues_->reponses = {false, true};
        QVERIFY(banc.attend([&] { return banc.dialogues_->vus.size() == 4; }));
        QVERIFY(a->FiltrageDepassement);
        QCOMPARE(f.graphe.NbrePoints, 1);
        QCOMPARE(f.graphe.mondeY[0].valeur[0], 15.0);
        // Request 3 is filtered without a question: the value becomes NaN and, as with a silent
        // channel, no sample is added.
        QVERIFY(banc.tick(1000, [&] { return un.demandes == 3 && f.Reponse; }));
        QCOMPARE(banc.dialogues_->vus.size(), 4);
        QVERIFY(estNaN(a->ValeurCourante));
        QCOMPARE(f.graphe.NbrePoints, 1);
    }

    // Cable out, then back: the program goes on, keeps its samples and resumes.
    void pasDeReponsePuisReprise() {
        // The k-th answer is k/10.
        InstrumentSimule un(1, [](int k, const QByteArray&) { return nombre(k / 10.0) + "\r"; });
        auto a = appareilSurDemande(1, "A\r");
        BancAcquisition<> banc;
        TAcquisition& f = banc.a();
        banc.prepare({a.get()}, maTemps);
        f.Acquerir();
        QVERIFY(banc.attend([&] { return f.graphe.NbrePoints == 1; }));
        QVERIFY(banc.tick(1000, [&] { return f.graphe.NbrePoints == 2; }));
        // From here the instrument stops answering. Requests 3, 4 and 5 go unanswered at t = 2, 3
        // and 4 s.
        un.muet = true;
        for (int s = 0; s < 3; ++s) {
            QVERIFY(banc.tick(1000, [&] { return un.demandes == 3 + s; }));
            banc::laisse(30);
        }
        QCOMPARE(f.TexteProbleme(), QStringLiteral("Pas de réponse : Essai pH"));
        QCOMPARE(f.graphe.NbrePoints, 2);
        // The missing answers do not stop the run, and nothing is recorded for them.
        QCOMPARE(f.EtatAcq, eaEnCours);
        un.muet = false;
        QVERIFY(banc.tick(1000, [&] { return f.graphe.NbrePoints == 3; }));
        // Request 6, at t = 5 s, gets 6/10. The three silent seconds leave a gap in the abscissa.
        QCOMPARE(f.graphe.mondeX.valeur[2], 5.0);
        QCOMPARE(f.graphe.mondeY[0].valeur[2], 0.6);
        QVERIFY(banc.tick(1000, [&] { return f.graphe.NbrePoints == 4; }));
        // A second good answer clears the problem text.
        QCOMPARE(f.TexteProbleme(), QString());
    }

    void reponsesRefusees_data() {
        QTest::addColumn<QByteArray>("reponse");
        QTest::addColumn<QString>("probleme");
        // Bytes that form no number, and a number cut by a non-ASCII byte, are unreadable. A
        // readable value in another unit than the channel's °C is unexpected.
        QTest::newRow("bruit") << QByteArray("#?\xb7!\r") << "réponse illisible : Essai T";
        // The literal is split because a \x escape takes every hex digit that follows: "\xff5" or
        // "\xb0C" would each become a single, wrong character.
        QTest::newRow("nombre coupé") << QByteArray("21.\xff"
                                                    "5 \xb0"
                                                    "C\r")
                                      << "réponse illisible : Essai T";
        QTest::newRow("oxymètre") << QByteArray("8.5 mg/L\r") << "réponse inattendue : Essai T";
    }
    // A channel whose every answer is refused is named, its samples are empty, the refusals
    // are counted in the port's log; a good answer clears the name.
    void reponsesRefusees() {
        QFETCH(QByteArray, reponse);
        QFETCH(QString, probleme);
        // Switching this flag, captured by reference, makes the running instrument answer
        // correctly from its next request on.
        bool bon = false;
        InstrumentSimule un(1, [&](int, const QByteArray&) {
            return bon ? QByteArray("21.5 \xb0"
                                    "C\r")
                       : reponse;
        });
        auto a = appareilSurDemande(1, "A\r", QStringLiteral("T"));
        // Keeps 21.5 inside the channel's range.
        a->ValMaxi = 100;
        BancAcquisition<> banc;
        TAcquisition& f = banc.a();
        banc.prepare({a.get()}, maTemps);
        f.Acquerir();
        QVERIFY(banc.attend([&] { return f.TexteProbleme() == probleme; }));
        // Two refused answers are counted after one more tick.
        QVERIFY(banc.tick(1000, [&] { return f.refusees(0) == 2; }));
        banc::laisse(30);
        // Like a silent channel: no sample while nothing is read.
        QCOMPARE(f.graphe.NbrePoints, 0);
        QCOMPARE(f.TexteProbleme(), probleme);
        QVERIFY(f.muette(0));
        // The port's log keeps the total of refusals since set-up.
        QVERIFY(a->VoieSerie->texteLog().contains("(2 depuis la mise en place)"));
        bon = true;
        QVERIFY(banc.tick(1000, [&] { return f.graphe.NbrePoints == 1; }));
        QCOMPARE(f.graphe.mondeY[0].valeur[0], 21.5);
        QCOMPARE(f.TexteProbleme(), QString());
    }

    // An instrument that sends each quantity in a record of its own: each channel takes its
    // own, the other's record is no refusal.
    void quantitesEnEnregistrementsSepares() {
        InstrumentSimule un(1, [](int, const QByteArray&) { return QByteArray(); });
        auto ph = appareilContinu(1);
        // A second continuous channel on the same port. The case sends it records starting "T=",
        // and the pH channel gets the "pH" records.
        auto t = appareilContinu(1);
        t->NomAppareil = QStringLiteral("Essai T");
        t->SymboleGrandeur = QStringLiteral("T");
        t->UniteGrandeur = QStringLiteral("°C");
        t->Demande = "T=";
        t->ValMaxi = 100;
        BancAcquisition<> banc;
        TAcquisition& f = banc.a();
        banc.prepare({ph.get(), t.get()}, maTemps);
        // Three rounds of alternating records. Neither channel may count the other's record as a
        // refusal.
        for (int k = 0; k < 3; ++k) {
            un.terminal.ecrit("pH 7.01\r\n");
            banc::laisse(30);
            un.terminal.ecrit("T= 21.5 \xb0"
                              "C\r\n");
            banc::laisse(30);
        }
        QVERIFY(banc.attend([&] { return t->ValeurCourante == 21.5; }));
        QCOMPARE(ph->ValeurCourante, 7.01);
        QCOMPARE(f.TexteProbleme(), QString());
        QCOMPARE(f.refusees(0) + f.refusees(1), 0);
    }

    // The device disappears under the program: nothing crashes, the window keeps ticking.
    void portQuiDisparait() {
        // Held by pointer so that the pseudo-terminal can be destroyed in the middle of the run.
        auto un = std::make_unique<InstrumentSimule>(
            1, [](int, const QByteArray&) { return QByteArray("7\r"); });
        auto a = appareilSurDemande(1, "A\r");
        BancAcquisition<> banc;
        TAcquisition& f = banc.a();
        banc.prepare({a.get()}, maTemps);
        f.Acquerir();
        QVERIFY(banc.attend([&] { return f.graphe.NbrePoints == 1; }));
        un->terminal.ecrit("7.5"); // half an answer, then the line goes
        banc::laisse(30);
        un.reset();
        // Three timer cycles with the device gone, driven by hand.
        for (int s = 0; s < 3; ++s) {
            banc.horloge_->avance(1000);
            f.TimerTimer();
            banc::laisse(30);
        }
        QCOMPARE(f.TexteProbleme(), QStringLiteral("Pas de réponse : Essai pH"));
        QCOMPARE(f.graphe.NbrePoints, 1);
        // With a single sample, Stop brings the acquisition back to waiting.
        f.Stop();
        QCOMPARE(f.EtatAcq, eaAttente);
    }

    void flot_data() {
        QTest::addColumn<bool>("continu");
        QTest::newRow("en continu") << true;
        QTest::newRow("sur demande") << false;
    }
    // Garbage at full speed without line ends: the received text stays bounded, the window
    // keeps handling its events, and a good record afterwards is read.
    void flot() {
        QFETCH(bool, continu);
        InstrumentSimule un(1, [](int, const QByteArray&) { return QByteArray(); });
        // The same flood is tried on a continuous channel and on a polled one.
        auto a = continu ? appareilContinu(1) : appareilSurDemande(1, "A\r");
        a->Baud = 115200;
        BancAcquisition<> banc;
        TAcquisition& f = banc.a();
        banc.prepare({a.get()}, maTemps);
        // No tick runs in this case, so in request mode one cycle is started by hand.
        if (!continu) f.TimerTimer();
        bool vivant = false;
        // This single shot can fire only if the event loop keeps running during the flood.
        QTimer::singleShot(20, [&] { vivant = true; });
        // The instrument writes from its own thread, as fast as the line takes it.
        std::atomic<bool> fini = false;
        std::thread flot([&] {
            // 8192 'x' bytes with a digit every seventh byte, and never a CR or LF, so no record
            // can end.
            QByteArray bloc(8192, 'x');
            for (int i = 0; i < bloc.size(); i += 7)
                bloc[i] = char('0' + i % 10);
            // 128 blocks of 8192 bytes.
            for (int i = 0; i < 128; ++i) // 1 MiB
                un.terminal.ecrit(bloc);
            fini = true;
        });
        qsizetype plusLong = 0;
        // Handles events for up to 5 ms at a time and keeps the largest received text seen.
        while (!fini) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            plusLong = std::max(plusLong, a->ChaineLue.size());
        }
        flot.join();
        banc::laisse(100);
        QVERIFY(vivant);
        QVERIFY(plusLong <= TAcquisition::tailleMaxChaineLue);
        QVERIFY(a->ChaineLue.size() <= TAcquisition::tailleMaxChaineLue);
        // The CR closes the garbage, and a good record follows.
        un.terminal.ecrit("\rpH 4.56\r");
        // In request mode a value comes only as an answer. The responder is replaced with one
        // answering 4.56, and one timer cycle sends the request.
        if (!continu) {
            banc::laisse(50);
            un.muet = false;
            un.terminal.setRepondeur([&](const QByteArray&) { return QByteArray("4.56\r"); });
            banc.horloge_->avance(1000);
            f.TimerTimer();
        }
        QVERIFY(banc.attend([&] { return a->ValeurCourante == 4.56; }));
    }

    // The built-in printout of the WTW 3310 stands for a port: no device is opened.
    void impressionWTW() {
        auto a = appareilContinu(7);
        a->NomAppareil = QStringLiteral("pH-mètre WTW 3310");
        a->FiltrageDepassement = true;
        BancAcquisition<> banc;
        TAcquisition& f = banc.a();
        banc.prepare({a.get()}, maTemps);
        // The channel counts as connected although no serial port object exists for it.
        QVERIFY(a->VoieSerieOK);
        QVERIFY(!a->VoieSerie);
        QVERIFY(f.voiesSerie->simulationWTW);
        QVERIFY(f.voiesSerie->TimerWTW1.isActive());
        // Firing the printout timer by hand produces a record.
        f.voiesSerie->TimerWTW1Timer();
        QVERIFY(banc.attend([&] { return a->ValeurCourante == 7.37; }));
        QVERIFY(f.Reponse);
    }

    // Stability shown after each cycle.
    void stabilite() {
        InstrumentSimule un(1, [](int, const QByteArray&) { return QByteArray("7.00\r"); });
        auto a = appareilSurDemande(1, "A\r");
        BancAcquisition<> banc;
        TAcquisition& f = banc.a();
        banc.prepare({a.get()}, maTemps);
        QSignalSpy stabilite(&f, &TAcquisition::stabiliteVoie);
        // The answer never changes. The channel becomes stable only after the sixth cycle.
        for (int k = 1; k <= 6; ++k) {
            QVERIFY(banc.tick(1000, [&] { return un.demandes == k && f.Reponse; }));
            banc::laisse(10);
            QCOMPARE(f.stable(0), k >= 6);
        }
        // Told once, when it changed.
        QCOMPARE(stabilite.size(), 1);
        // The single emission carries channel 0 and true.
        QCOMPARE(stabilite[0], (QVariantList{0, true}));
    }
};

QTEST_GUILESS_MAIN(TstCycle)
#include "tst_cycle.moc"
