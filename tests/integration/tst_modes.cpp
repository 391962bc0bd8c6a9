// Each acquisition mode chosen in the mode dialog of the real window, then acquired through the
// window's own controls against instruments played on pseudo-terminals.
#include "../commun/bancfenetre.h"
#include "../commun/gestes.h"

#include "base/fichierini.h"
#include "base/utilitaires.h"
#include "becher.h"
#include "burette/buretters232.h"
#include "burettesimulee.h"
#include "dialogs/balayagedlg.h"
#include "instruments/listeappareil.h"

#include <QButtonGroup>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>

// Lets the two enum types be data columns read with QFETCH.
Q_DECLARE_METATYPE(TModeAcq)
Q_DECLARE_METATYPE(TabscisseMaitre)

using namespace banc;

namespace {
// Formats with two decimals: 3 + 1 gives "4.00" and 7.01 gives "7.01".
QByteArray nombre(double x) {
    return QByteArray::number(x, 'f', 2);
}

// Opens the mode dialog with the window's "Mode acquisition" button and runs `geste` in it.
void dialogueMode(TCinetiqueMain& f, std::function<void(TBalayageDlg&)> geste) {
    dansModal<TBalayageDlg>(std::move(geste));
    f.ModeBtn->click();
}

// Copies the first n values of a column; n must not exceed the values it holds.
std::vector<double> colonne(const Tmonde& m, int n) {
    return {m.valeur.begin(), m.valeur.begin() + n};
}

// Cell (0, 0) of the grid is the header naming the X quantity.
QString entete(const TCinetiqueMain& f) {
    return cellule(f, 0, 0);
}

// The window on a manual clock, with a pH meter polled on COM1 (7.01, 7.02... at its 1st, 2nd...
// request) and an instrument on COM2 that sends "pH <x>" when the test says so.
struct Montage {
    // The k-th request gets 7 + k/100 with a CR, so the 1st request gets "7.01\r" and the 11th
    // gets "7.11\r".
    InstrumentSimule ph{1, [](int k, const QByteArray&) { return nombre(7 + k / 100.0) + "\r"; }};
    // This instrument never answers requests; it only sends what the test writes on its terminal.
    InstrumentSimule maitre{2, [](int, const QByteArray&) { return QByteArray(); }};
    std::unique_ptr<Tappareil> a = appareilSurDemande(1, "M\r");
    std::unique_ptr<Tappareil> m = appareilContinu(2);
    BancAcquisition<TCinetiqueMain> banc;
    TCinetiqueMain& f = *banc.fenetre;

    explicit Montage(bool avecMaitre) {
        // A range of 2..12 keeps the master values 3 to 6 sent below inside it.
        m->ValMini = 2;
        m->ValMaxi = 12;
        // With a master, it comes first in the channel list, so the polled pH meter moves to
        // mondeY[1].
        if (avecMaitre)
            banc.prepare({m.get(), a.get()}, maTemps);
        else
            banc.prepare({a.get()}, maTemps);
    }
    // One polling cycle, answered.
    bool lecture() {
        // Waits, by 1000 ms ticks, for exactly the next request to be sent and answered.
        const int k = ph.demandes + 1;
        return banc.tick(1000, [&] { return ph.demandes == k && f.acq().Reponse; });
    }
};
} // namespace

class TstModes : public QObject {
    Q_OBJECT
    QTemporaryDir reglages_;

private Q_SLOTS:
    void initTestCase() {
        reglagesPrives(reglages_);
        aucunPort();
    }

    // Each row gives the mode, the master abscissa, and the expected X name. Time gives "t", index
    // and the space bar give "num", and channel 0 gives the master's quantity "pH".
    void modes_data() {
        QTest::addColumn<TModeAcq>("mode");
        QTest::addColumn<TabscisseMaitre>("abscisse");
        QTest::addColumn<QString>("nomX");
        QTest::newRow("balayage temporel") << maTemps << amTemps << "t";
        QTest::newRow("barre d'espace") << maIncrement << amTemps << "num";
        QTest::newRow("maître, temps") << maAppareilMaitre << amTemps << "t";
        QTest::newRow("maître, index") << maAppareilMaitre << amIndex << "num";
        QTest::newRow("maître, voie 0") << maAppareilMaitre << amVoie0 << "pH";
        QTest::newRow("clavier") << maClavier << amTemps << "V";
    }
    // The mode and its settings chosen in the dialog, OK, then samples taken with "Acquérir",
    // the space bar, the master's records or the keyboard box.
    void modes() {
        QFETCH(TModeAcq, mode);
        QFETCH(TabscisseMaitre, abscisse);
        Montage m(mode == maAppareilMaitre);
        TCinetiqueMain& f = m.f;
        f.show();
        // The window must be active for the space bar and Return to reach the focused widget.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        dialogueMode(f, [&](TBalayageDlg& d) {
            // The dialog opens on the time mode that Montage prepared.
            QCOMPARE(d.modeChoisi(), maTemps);
            // Readings stop while the dialog is open.
            QCOMPARE(f.acq().EtatAcq, eaNone);
            QVERIFY(!f.acq().Timer.isActive());
            d.ModeAcqGroupe->button(mode)->click();
            // The settings page shown has the index of the chosen mode.
            QCOMPARE(d.Pages->currentIndex(), int(mode));
            if (mode == maTemps) {
                d.DeltatSpin->setValue(2);
                d.Duree->setText(QStringLiteral("0:00:20"));
            } else if (mode == maAppareilMaitre) {
                // The labels are indexed by the abscissa value, so amTemps, amIndex and amVoie0
                // must be 0, 1 and 2 in that order.
                choisit(d.AbscisseMaitreRG, QStringList{"Temps", "Index", "Appareil"}[abscisse]);
            } else if (mode == maClavier) {
                d.EditNom->setText(QStringLiteral("V"));
                d.EditUnite->setText(QStringLiteral("mL"));
                d.EditMin->setText(QStringLiteral("0"));
                d.EditMax->setText(QStringLiteral("25"));
            }
            d.OKBtn->click();
        });
        // The offscreen platform has no window manager to give the activation back.
        f.activateWindow();
        // Polls until activation arrives instead of assuming it is immediate.
        QTRY_COMPARE(QApplication::activeWindow(), &f);
        QCOMPARE(f.acq().ModeAcq, mode);
        QCOMPARE(f.graphe.AbscisseMaitre, abscisse);
        QTEST(f.graphe.mondeX.Nom, "nomX");
        QTEST(entete(f), "nomX");
        QCOMPARE(f.PanelTemps->isVisible(), mode == maTemps);
        QCOMPARE(f.ClavierGB->isVisible(), mode == maClavier);
        QVERIFY(f.EnregistreBtn->isEnabled());
        const Tmonde& X = f.graphe.mondeX;
        // In master mode the master's values fill mondeY[0], so the pH meter's values are in
        // mondeY[1].
        const Tmonde& Y = f.graphe.mondeY[mode == maAppareilMaitre ? 1 : 0];

        switch (mode) {
        case maTemps: {
            QCOMPARE(f.DureeEdit->text(), QStringLiteral("0:00:20"));
            QCOMPARE(f.DeltatSE->value(), 2);
            // 20 s in steps of 2 s gives N=10 intervals, so 11 points at 0, 2, …, 20.
            QCOMPARE(f.NombreLabel->text(), QStringLiteral("N=10"));
            f.EnregistreBtn->click();
            QCOMPARE(f.acq().EtatAcq, eaEnCours);
            QVERIFY(m.banc.attend([&] { return f.graphe.NbrePoints == 1; }));
            // Each 2000 ms tick adds one point until the run ends by itself. The limit of 12 stops
            // a run that would never end.
            for (int k = 1; f.acq().EtatAcq == eaEnCours && k <= 12; ++k)
                QVERIFY(m.banc.tick(2000, [&] { return f.graphe.NbrePoints == k + 1; }));
            QCOMPARE(f.acq().EtatAcq, eaTerminee);
            QCOMPARE(colonne(X, f.graphe.NbrePoints),
                     (std::vector<double>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}));
            // The first point has the 1st answer, 7.01, and the 11th point has 7 + 11/100 = 7.11.
            QCOMPARE(Y.valeur[0], 7.01);
            QCOMPARE(Y.valeur[10], 7.11);
            QVERIFY(!f.EnregistreBtn->isEnabled());
            break;
        }
        case maIncrement:
            for (int k = 0; k < 3; ++k) {
                // Waits for a fresh reading before each space press. The key goes to the focused
                // widget when there is one, so the press lands where a user's would.
                QVERIFY(m.lecture());
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus ? focus : &f, Qt::Key_Space);
                QCOMPARE(f.graphe.NbrePoints, k + 1);
            }
            QCOMPARE(colonne(X, 3), (std::vector<double>{0, 1, 2}));
            QCOMPARE(colonne(Y, 3), (std::vector<double>{7.01, 7.02, 7.03}));
            // The panel shows the number of points taken.
            QCOMPARE(f.PanelDuree->text(), QStringLiteral("3"));
            break;
        case maAppareilMaitre: {
            // No timer runs: each record is driven by a line from the master.
            QVERIFY(!f.acq().Timer.isActive());
            m.maitre.terminal.ecrit("pH 3.00\r\n");
            // The master's first line makes the pH meter be polled once, answering 7.01.
            QVERIFY(m.banc.attend([&] { return m.a->ValeurCourante == 7.01; }));
            // Enregistre records a point at once with the current values, so the count is already
            // 1.
            f.EnregistreBtn->click();
            QCOMPARE(f.acq().EtatAcq, eaEnCours);
            QCOMPARE(f.graphe.NbrePoints, 1);
            for (int k = 1; k <= 3; ++k) {
                // Advancing the clock 5 s before each line gives times 0, 5, 10 and 15. Index
                // gives 1 to 4, and channel 0 gives the master values 3 to 6.
                m.banc.horloge_->avance(5000);
                m.maitre.terminal.ecrit("pH " + nombre(3 + k) + "\r\n");
                QVERIFY(m.banc.attend([&] { return f.graphe.NbrePoints == k + 1; }));
            }
            const std::vector<std::vector<double>> attendu = {
                {0, 5, 10, 15}, {1, 2, 3, 4}, {3, 4, 5, 6}};
            QCOMPARE(colonne(X, 4), attendu[abscisse]);
            QCOMPARE(colonne(f.graphe.mondeY[0], 4), (std::vector<double>{3, 4, 5, 6}));
            // Each record asked the polled instrument once.
            QCOMPARE(m.ph.demandes, 4);
            f.StopBtn->click();
            QCOMPARE(f.acq().EtatAcq, eaTerminee);
            break;
        }
        case maClavier:
            QCOMPARE(f.ClavierGB->title(), QStringLiteral("Clavier=V/mL"));
            // The maximum typed in the dialog becomes the X axis maximum.
            QCOMPARE(X.maxi, 25.0);
            // A comma and a point are both accepted as decimal marks, giving 2.5 and 5. Each entry
            // first waits for a reading and for focus on the edit box.
            for (const char* saisie : {"2,5", "5.0"}) {
                QVERIFY(m.lecture());
                QTRY_VERIFY(f.ClavierEdit->hasFocus());
                QTest::keyClicks(f.ClavierEdit, QString::fromLatin1(saisie));
                QTest::keyClick(f.ClavierEdit, Qt::Key_Return);
            }
            QCOMPARE(f.graphe.NbrePoints, 2);
            QCOMPARE(colonne(X, 2), (std::vector<double>{2.5, 5}));
            QCOMPARE(colonne(Y, 2), (std::vector<double>{7.01, 7.02}));
            // The box is emptied after each entry.
            QCOMPARE(f.ClavierEdit->text(), QString());
            break;
        // Titration is run on its own in titrage.
        case maBuretteTelmira:
            break;
        }
        // No message box was shown in any mode.
        QVERIFY(m.banc.dialogues_->vus.isEmpty());
    }

    void annuler_data() {
        QTest::addColumn<bool>("enCours");
        QTest::newRow("au repos") << false;
        QTest::newRow("pendant la mesure") << true;
    }
    // Cancel gives the readings back as they were: state, timer, samples, mode; the next tick
    // goes on recording.
    void annuler() {
        QFETCH(bool, enCours);
        Montage m(false);
        TCinetiqueMain& f = m.f;
        // Two points are recorded first. The queued Yes answers the deletion question that opening
        // the dialog asks, yet Cancel must still keep both points.
        if (enCours) {
            f.EnregistreBtn->click();
            QVERIFY(m.banc.attend([&] { return f.graphe.NbrePoints == 1; }));
            QVERIFY(m.banc.tick(1000, [&] { return f.graphe.NbrePoints == 2; }));
            m.banc.dialogues_->reponses = {true};
        }
        // The state and timer interval are saved to compare them after Cancel.
        const TEtatAcquisition etat = f.acq().EtatAcq;
        const int intervalle = f.acq().Timer.interval();
        QVERIFY(f.acq().Timer.isActive());
        dialogueMode(f, [&](TBalayageDlg& d) {
            QCOMPARE(f.acq().EtatAcq, eaNone);
            QVERIFY(!f.acq().Timer.isActive());
            // Another mode is chosen but cancelled, so it must not be applied.
            d.ModeAcqGroupe->button(maIncrement)->click();
            d.CancelBtn->click();
        });
        QCOMPARE(m.banc.dialogues_->vus,
                 enCours ? QStringList{QStringLiteral("Suppression des données")} : QStringList());
        QCOMPARE(f.acq().ModeAcq, maTemps);
        QCOMPARE(f.acq().EtatAcq, etat);
        QVERIFY(f.acq().Timer.isActive());
        QCOMPARE(f.acq().Timer.interval(), intervalle);
        QCOMPARE(f.graphe.mondeX.Nom, QStringLiteral("t"));
        QCOMPARE(f.graphe.NbrePoints, enCours ? 2 : 0);
        // A running acquisition records its third point on the next tick; at rest, polling still
        // goes on.
        if (enCours)
            QVERIFY(m.banc.tick(1000, [&] { return f.graphe.NbrePoints == 3; }));
        else
            QVERIFY(m.lecture());
    }

    // A set-up already in the master mode (as a set-up file leaves it): choosing only another
    // abscissa gives samples on that abscissa, named after it.
    void abscisseSeule() {
        Montage m(true);
        TCinetiqueMain& f = m.f;
        // The set-up is prepared directly in master mode, not through the dialog, so X is still
        // named "t" until the abscissa is changed.
        m.banc.prepare({m.m.get(), m.a.get()}, maAppareilMaitre);
        QCOMPARE(f.graphe.mondeX.Nom, QStringLiteral("t"));
        dialogueMode(f, [&](TBalayageDlg& d) {
            // Only the abscissa is changed; the master mode's page is already selected.
            choisit(d.AbscisseMaitreRG, QStringLiteral("Appareil"));
            d.OKBtn->click();
        });
        QCOMPARE(f.graphe.mondeX.Nom, QStringLiteral("pH"));
        QCOMPARE(entete(f), QStringLiteral("pH"));
        m.maitre.terminal.ecrit("pH 3.00\r\n");
        QVERIFY(m.banc.attend([&] { return m.a->ValeurCourante == 7.01; }));
        f.EnregistreBtn->click();
        QCOMPARE(f.graphe.NbrePoints, 1);
        // The first point's X is the master's value 3, not a time.
        QCOMPARE(f.graphe.mondeX.valeur[0], 3.0);
    }

    // A set-up in the keyboard mode (as a set-up file leaves it): a click on the keyboard panel
    // asks about the unsaved samples, then opens the mode dialog where the typed quantity is
    // chosen; after OK the axis, the panel and the grid name the new quantity.
    void panneauClavier() {
        Montage m(false);
        TCinetiqueMain& f = m.f;
        // X is named and bounded before prepare, as a loaded set-up file would leave it.
        f.graphe.mondeX.Nom = QStringLiteral("V");
        f.graphe.mondeX.Unite = QStringLiteral("mL");
        f.graphe.mondeX.SetMinMax(0, 10);
        m.banc.prepare({m.a.get()}, maClavier);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QVERIFY(m.lecture());
        f.ClavierEdit->setText(QStringLiteral("2"));
        f.ValideClavierBtn->click();
        QCOMPARE(f.graphe.NbrePoints, 1);

        // No keeps the sample and the keyboard state. No handler is registered here, since the
        // mode dialog is expected only after Yes.
        m.banc.dialogues_->reponses = {false};
        QTest::mouseClick(f.ClavierGB, Qt::LeftButton);
        QCOMPARE(m.banc.dialogues_->vus, QStringList{QStringLiteral("Suppression des données")});
        QCOMPARE(f.graphe.NbrePoints, 1);
        QCOMPARE(f.acq().EtatAcq, eaClavier);

        m.banc.dialogues_->reponses = {true};
        dansModal<TBalayageDlg>([&](TBalayageDlg& d) {
            QCOMPARE(d.modeChoisi(), maClavier);
            QCOMPARE(d.EditNom->text(), QStringLiteral("V"));
            d.EditNom->setText(QStringLiteral("m"));
            d.EditUnite->setText(QStringLiteral("g"));
            d.EditMax->setText(QStringLiteral("50"));
            d.OKBtn->click();
        });
        // This time Yes is queued, and the click reaches the dialog registered just above.
        QTest::mouseClick(f.ClavierGB, Qt::LeftButton);
        QCOMPARE(f.graphe.mondeX.Nom, QStringLiteral("m"));
        QCOMPARE(f.graphe.mondeX.maxi, 50.0);
        QCOMPARE(entete(f), QStringLiteral("m"));
        QCOMPARE(f.ClavierGB->title(), QStringLiteral("Clavier=m/g"));
        QCOMPARE(f.acq().EtatAcq, eaClavier);
        // The new quantity clears the samples while the state stays keyboard.
        QCOMPARE(f.graphe.NbrePoints, 0);
        QVERIFY(m.lecture());
        f.ClavierEdit->setText(QStringLiteral("12"));
        f.ValideClavierBtn->click();
        QCOMPARE(f.graphe.NbrePoints, 1);
        QCOMPARE(f.graphe.mondeX.valeur[0], 12.0);
    }

    // A titration chosen in the dialog (the burette tested on its port there), run by
    // "Acquérir" against the simulated Titronic filling a simulated beaker that the polled pH
    // meter reads: it records additions and ends past 95 % of the unit's capacity.
    void titrage() {
        // Real elapsed seconds drive the simulated burette and beaker, so volume and pH follow
        // wall time.
        QElapsedTimer chrono;
        chrono.start();
        const auto secondes = [&] { return double(chrono.nsecsElapsed()) / 1E9; };
        ReglagesBurette rb;
        rb.capacite = 25;
        rb.dureeReset = 0;
        BuretteSimulee simulee(rb);
        TerminalSimule ligneBurette;
        // Every byte sent on the burette line is answered by the simulated burette at the current
        // time.
        ligneBurette.setRepondeur(
            [&](const QByteArray& recu) { return simulee.recoit(recu, secondes()); });
        // COM7 is mapped to the burette's pseudo-terminal and is chosen later in the dialog.
        pointeCom(7, ligneBurette.slave());
        ReglagesBecher rp;
        QVERIFY(rp.choisit(QStringLiteral("hcl")));
        rp.constanteTemps = 0;
        // The beaker's volume is the burette's delivered volume at time t. The pH meter on COM2
        // answers the beaker's pH with three decimals.
        Becher becher(rp, [&](double t) { return simulee.volume(t); });
        InstrumentSimule phmetre(2, [&](int, const QByteArray&) {
            return QByteArray::number(becher.pH(secondes()), 'f', 3) + "\r";
        });
        // A module with an empty path is installed for this test; the previous one is restored at
        // the end.
        auto module = std::make_unique<TModuleAppareils>(QString());
        auto ancien = installeModuleAppareils(std::move(module));
        auto ph = appareilSurDemande(2, "M\r");
        {
            BancAcquisition<TCinetiqueMain> banc;
            TCinetiqueMain& f = *banc.fenetre;
            TburetteRS232& b = f.acq().burette();
            b.LitIni(QStringLiteral("BuretteTelmira"),
                     TFichierIni::depuisOctets(catalogueEmbarque()));
            // Starting on COM1 makes the dialog's choice of COM7 visible in ComNumber.
            b.ComNumber = 1;
            banc.prepare({ph.get()}, maTemps);
            dialogueMode(f, [&](TBalayageDlg& d) {
                d.ModeAcqGroupe->button(maBuretteTelmira)->click();
                choisit(d.ComPortsBuretteTelmira, QStringLiteral("COM7"));
                d.TestBuretteBtn->click();
                // The test button must reach the simulated burette on COM7 and show its identity
                // in the label.
                QVERIFY2(d.TestBuretteLabel->text().contains("universal"),
                         qPrintable(d.TestBuretteLabel->text()));
                d.OKBtn->click();
            });
            QCOMPARE(f.acq().ModeAcq, maBuretteTelmira);
            QCOMPARE(f.acq().EtatAcq, eaAttente);
            QCOMPARE(int(b.ComNumber), 7);
            // The X header is named after the burette's quantity.
            QCOMPARE(entete(f), b.SymboleGrandeur);
            // Deliveries of milliseconds rather than seconds.
            QVERIFY(b.ecrit("GDM6000,0", 6));
            b.vitesseVerse = 6000;
            b.VolumeMin = 0.05;
            b.VolumeMax = 0.5;
            b.ecartSensible = 0.1;
            // Waits for a first valid pH reading before starting.
            QVERIFY(banc.tick(500, [&] { return !estNaN(ph->ValeurCourante); }));
            f.EnregistreBtn->click();
            QCOMPARE(f.acq().EtatAcq, eaEnCours);
            int cycles = 0;
            // Each cycle waits for a new pH request answered on channel 0, then lets events run.
            // The limit of 3000 cycles stops a titration that never ends.
            while (f.acq().EtatAcq == eaEnCours && cycles < 3000) {
                const int demandes = phmetre.demandes;
                QVERIFY(banc.tick(500, [&] {
                    return phmetre.demandes > demandes && f.acq().VoieCourante == 0 &&
                           f.acq().Reponse;
                }));
                laisse(2);
                ++cycles;
            }
            QCOMPARE(f.acq().EtatAcq, eaTerminee);
            const int n = f.graphe.NbrePoints;
            const Tmonde& V = f.graphe.mondeX;
            QVERIFY(n > 20);
            QCOMPARE(V.valeur[0], 0.0);
            // The run ends on the first volume beyond 95 % of 25, that is 23.75, while the point
            // before it is at or below that.
            QVERIFY(V.valeur[n - 1] > 0.95 * 25 && V.valeur[n - 2] <= 0.95 * 25);
            // Every point after the first needs at least one addition by the simulated burette.
            QVERIFY(simulee.ajouts() >= n - 1);
            QVERIFY(f.EnregistreNouveauFichierItem->isEnabled());
        }
        // The module is restored after the window is destroyed at the end of the block above.
        installeModuleAppareils(std::move(ancien));
    }
};

QTEST_MAIN(TstModes)
#include "tst_modes.moc"
