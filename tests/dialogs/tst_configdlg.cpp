// The device configuration dialog and its test window, through their widgets, against
// instruments played on pseudo-terminals.
#include "bancappareils.h"

#include "dialogs/configdlg.h"
#include "dialogs/testdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

using namespace banc;

// Each case builds its own Fenetre, TConfigDlg and local Tappareil, so the Dossier member is the
// only state the cases share.
class TstConfigDlg : public QObject {
    Q_OBJECT
    Dossier dossier_;

private Q_SLOTS:
    // prepare runs once for the whole class, while init runs before every test function and before
    // every data row, so efface is called again between rows.
    void initTestCase() { dossier_.prepare(); }
    void init() { dossier_.efface(); }

    // Each row gives the quantity stored in nomGrandeur, the text typed before OK (empty means
    // nothing typed), and the name expected on the first showing, after Cancel and after OK. In
    // "conductance, 14400", "CONDUCTANCE" is shown as "Conductivité" and Cancel already rewrites
    // it as "conductivité". In "PH tapé", "tension" survives Cancel and the typed "PH" is stored
    // as "pH".
    void ouverture_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<int>("baud");
        QTest::addColumn<QString>("saisie");
        QTest::addColumn<QString>("affiche");
        QTest::addColumn<QString>("apresAbandon");
        QTest::addColumn<QString>("apresOK");
        QTest::addColumn<int>("baudOK");
        // 14400 is the speed missing from BaudsRG, so this row also checks that OK keeps an
        // unlisted speed.
        QTest::newRow("conductance, 14400") << "CONDUCTANCE" << 14400 << ""
                                            << "Conductivité"
                                            << "conductivité"
                                            << "conductivité" << 14400;
        QTest::newRow("PH tapé") << "tension" << 4800 << "PH"
                                 << "Tension"
                                 << "tension"
                                 << "pH" << 4800;
        // A quantity outside the list is kept, not turned into "autre".
        QTest::newRow("grandeur propre") << "oxygène dissous" << 600 << ""
                                         << "oxygène dissous"
                                         << "oxygène dissous"
                                         << "oxygène dissous" << 600;
    }
    // The same dialog is shown twice, once closed by Cancel and once by OK, so the second showing
    // also checks what the first one left behind.
    void ouverture() {
        QFETCH(QString, nom);
        QFETCH(int, baud);
        QFETCH(QString, saisie);
        Fenetre f;
        TConfigDlg d(*f.voies);
        Tappareil a;
        a.NomAppareil = "Essai";
        a.nomGrandeur = nom;
        a.Baud = baud;
        a.Precision = 6;
        a.Derive = 3.0 / 140;
        d.AppareilCourant = &a;
        d.show();
        // The first showing opens on the format page, whatever the description holds.
        QCOMPARE(d.Notebook->currentIndex(), int(TConfigDlg::pFormat));
        QTEST(d.nomGrandeurCombo->currentText(), "affiche");
        // A speed the list does not hold is shown unchosen, and kept.
        QCOMPARE(texteChoisi(d.BaudsRG), baud == 14400 ? QString() : QString::number(baud));
        // Cancel may already change nomGrandeur, as apresAbandon shows, but must leave Baud as it
        // was.
        d.CancelBtn->click();
        QTEST(a.nomGrandeur, "apresAbandon");
        QCOMPARE(a.Baud, baud);
        // The page is changed while the dialog is hidden, so that the next show can be checked for
        // keeping it rather than resetting it.
        d.Notebook->setCurrentIndex(TConfigDlg::pGrandeur);
        d.show();
        // Later showings open where the user left.
        QCOMPARE(d.Notebook->currentIndex(), int(TConfigDlg::pGrandeur));
        // The combo's edit text is replaced only in rows that give a typed name, so the other rows
        // test OK on the text shown at opening.
        if (!saisie.isEmpty()) d.nomGrandeurCombo->setEditText(saisie);
        d.OKBtn->click();
        QVERIFY(!d.isVisible());
        QTEST(a.nomGrandeur, "apresOK");
        QTEST(int(a.Baud), "baudOK");
        // A drift threshold shown rounded, and not typed, keeps its value.
        QCOMPARE(a.Derive, 3.0 / 140);
    }

    // One click on a spin button moves the delay to a neighbouring step: 250 goes up to 300 but
    // down to 100, 5000 does not go up, 100 does not go down, and 80 goes down to 0 or up to 100.
    void pasDuDelai_data() {
        QTest::addColumn<int>("delai");
        QTest::addColumn<bool>("monte");
        QTest::addColumn<int>("attendu");
        QTest::newRow("250 monte") << 250 << true << 300;
        QTest::newRow("250 descend") << 250 << false << 100;
        QTest::newRow("5000 monte") << 5000 << true << 5000;
        QTest::newRow("100 descend") << 100 << false << 100;
        QTest::newRow("80 descend") << 80 << false << 0;
        QTest::newRow("80 monte") << 80 << true << 100;
    }
    // The value is read from a.Delai after OK, so the check covers both the step and the
    // write-back.
    void pasDuDelai() {
        QFETCH(int, delai);
        QFETCH(bool, monte);
        Fenetre f;
        TConfigDlg d(*f.voies);
        Tappareil a;
        a.NomAppareil = "Essai";
        a.Delai = quint16(delai);
        d.AppareilCourant = &a;
        d.show();
        (monte ? d.DelaiSpinUp : d.DelaiSpinDown)->click();
        d.OKBtn->click();
        QTEST(int(a.Delai), "attendu");
    }

    void delaiIllisible() {
        // The fields before the delay are set, those after it are not, and the dialog stays.
        Fenetre f;
        TConfigDlg d(*f.voies);
        Tappareil a;
        a.NomAppareil = "Essai";
        d.AppareilCourant = &a;
        d.show();
        // Choosing "en continu" sets a field that comes before the delay, so EnvoiDirect being
        // true afterwards shows that the earlier fields were written.
        choisit(d.EnvoiDonneesRG, "en continu");
        d.DelaiEdit->setText("2 s");
        d.EditSymbole->setText("X");
        d.OKBtn->click();
        QVERIFY(d.isVisible());
        QCOMPARE(dossier_.boites->vus, QStringList("'2 s' n'est pas une valeur entière correcte"));
        QVERIFY(a.EnvoiDirect);
        // The symbol keeps the value it already had rather than the typed "X", because OK stopped
        // at the unreadable delay.
        QCOMPARE(a.SymboleGrandeur, QStringLiteral("V"));
        // With a valid delay, a name made only of spaces still refuses OK and brings the user to
        // the quantity page.
        d.EditNomAppareil->setText("  ");
        d.DelaiEdit->setText("300");
        d.OKBtn->click();
        QVERIFY(d.isVisible());
        QCOMPARE(d.Notebook->currentIndex(), int(TConfigDlg::pGrandeur));
        // Surrounding spaces are accepted and trimmed, and the symbol typed earlier is stored at
        // last.
        d.EditNomAppareil->setText(" Essai 2 ");
        d.OKBtn->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(a.NomAppareil, QStringLiteral("Essai 2"));
        QCOMPARE(a.SymboleGrandeur, QStringLiteral("X"));
    }

    // The visibles string has one character per widget, in the order of the loop in
    // titresDuFormat. For example, "1011" in the text-after row means EditDemandeBis is shown,
    // NbreCaracSE is hidden, and PosDebutSE and NbreLignesSE are shown.
    void titresDuFormat_data() {
        QTest::addColumn<QString>("envoi");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("debut");
        QTest::addColumn<QString>("demande");
        QTest::addColumn<QString>("titre");
        QTest::addColumn<QString>("titreBis");
        // Visible: the second text, Nombre de carac., Numéro premier carac., the two others.
        QTest::addColumn<QString>("visibles");
        QTest::newRow("sur demande") << "sur demande"
                                     << "variable" << 1 << "SND|CR|"
                                     << "Ordre pour obtenir les données"
                                     << "Autre texte avant les données"
                                     << "0001";
        QTest::newRow("continu, texte après") << "en continu"
                                              << "variable" << 0 << "S/cm"
                                              << "Texte après les données"
                                              << "Autre texte après les données"
                                              << "1011";
        QTest::newRow("continu, texte avant, fixe") << "en continu"
                                                    << "fixe" << 3 << ""
                                                    << "Texte avant les données"
                                                    << "Autre texte avant les données"
                                                    << "1110";
        QTest::newRow("continu sans texte") << "en continu"
                                            << "variable" << 3 << ""
                                            << "Texte avant les données"
                                            << "Autre texte avant les données"
                                            << "1001";
    }
    void titresDuFormat() {
        QFETCH(QString, envoi);
        QFETCH(QString, format);
        QFETCH(int, debut);
        QFETCH(QString, demande);
        Fenetre f;
        TConfigDlg d(*f.voies);
        Tappareil a;
        a.NomAppareil = "Essai";
        a.EnvoiDirect = envoi == "sur demande"; // the opposite: the clicks must change it
        a.Demande = demande.toLatin1();
        d.AppareilCourant = &a;
        d.show();
        // The choices go through the radio groups and the spin box as a user would set them, and
        // the titles depend on all three together with the request text.
        choisit(d.EnvoiDonneesRG, envoi);
        choisit(d.FixeRG, format);
        d.PosDebutSE->setValue(debut);
        // Written into the description at once, before any OK.
        QCOMPARE(a.EnvoiDirect, envoi == "en continu");
        QCOMPARE(a.FormatFixe, format == "fixe");
        QTEST(d.LabelDemande->text(), "titre");
        QTEST(d.LabelDemandeBis->text(), "titreBis");
        QString visibles;
        for (QWidget* w :
             {static_cast<QWidget*>(d.EditDemandeBis), static_cast<QWidget*>(d.NbreCaracSE),
              static_cast<QWidget*>(d.PosDebutSE), static_cast<QWidget*>(d.NbreLignesSE)})
            visibles += w->isVisibleTo(&d) ? '1' : '0';
        QTEST(visibles, "visibles");
        // NumeroOrdreSE shows and hides together with NbreLignesSE in every row.
        QCOMPARE(d.NumeroOrdreSE->isVisibleTo(&d), d.NbreLignesSE->isVisibleTo(&d));
    }

    // The "Pilotage" tab binds the port for the dialog; orders go out with what the button adds
    // and are logged without it; a TAB splits an answer; the port is closed and given back to
    // the main window whatever way the dialog closes.
    void pilotage() {
        TerminalSimule t;
        // COM3 is pointed at the terminal before the Fenetre and the dialog are built, so opening
        // the Pilotage tab finds it.
        pointeCom(3, t.slave());
        Fenetre f;
        TConfigDlg d(*f.voies);
        Tappareil a;
        a.NomAppareil = "Essai";
        a.ComNumber = 3;
        d.AppareilCourant = &a;
        d.show();
        // The clear button belongs to the Pilotage page: it is hidden on the first page, shown on
        // pPilotage and hidden again on pAide.
        QVERIFY(!d.ClearBtn->isVisibleTo(&d));
        d.Notebook->setCurrentIndex(TConfigDlg::pPilotage);
        QVERIFY(d.voieSerieAffecte);
        QVERIFY(d.ClearBtn->isVisibleTo(&d));
        // The description shares the very channel object that voieSerieCin(3) returns.
        QCOMPARE(a.VoieSerie, f.voies->voieSerieCin(3));
        d.OrdreEdit->setText("M");
        // Return in the order edit neither closes the dialog nor sends anything; the bytes go out
        // only on EnvoiCRLFBtn, as "M\r\n", while the log shows "M" alone.
        QTest::keyClick(d.OrdreEdit, Qt::Key_Return);
        QVERIFY(d.isVisible());
        d.EnvoiCRLFBtn->click();
        QVERIFY(t.attendRecu(3));
        QCOMPARE(t.prend(), QByteArray("M\r\n"));
        // The TAB splits "A" and "B" into two log lines and the trailing 0x13 byte never reaches
        // the log, which gives four lines in all.
        t.ecrit("7.02\r\nA\tB\x13");
        QVERIFY(attend([&] { return lignes(d.Memo1).size() == 4; }));
        QCOMPARE(lignes(d.Memo1), QStringList({"Envoi de : M", "Réception de : 7.02",
                                               "Réception de : A", "Réception de : B"}));
        d.Notebook->setCurrentIndex(TConfigDlg::pAide);
        QVERIFY(!d.ClearBtn->isVisibleTo(&d));
        // close() is a third way out besides OK and Cancel, and it must release the port as well.
        d.close();
        QVERIFY(!f.voies->voieSerieCin(3)->Open());
        QVERIFY(f.recoitDe(3, t));
        // The port is closed by hand so that the second half starts from a closed channel.
        f.voies->voieSerieCin(3)->setOpen(false);

        // No port to open: back to "Grandeur", and no handler left here.
        aucunPort();
        // With every port pointed nowhere, COM9 cannot open, so the switch to Pilotage falls back
        // to the quantity page.
        a.ComNumber = 9;
        d.show();
        d.Notebook->setCurrentIndex(TConfigDlg::pPilotage);
        QCOMPARE(d.Notebook->currentIndex(), int(TConfigDlg::pGrandeur));
        QVERIFY(!d.voieSerieAffecte);
        QVERIFY(!d.ClearBtn->isVisibleTo(&d));
        d.close();
        // COM9 is only played after the dialog has closed, so a working reception shows that the
        // failed attempt kept nothing on that port.
        pointeCom(9, t.slave());
        QVERIFY(f.recoitDe(9, t));
    }

    // Showing a description again after leaving it on "Pilotage" opens elsewhere and changes
    // nothing: no port bound, no control written back; a port that is not there stays.
    void revueSansChangement() {
        TerminalSimule t;
        pointeCom(3, t.slave());
        Fenetre f;
        TConfigDlg d(*f.voies);
        Tappareil a;
        a.NomAppareil = "Essai";
        a.ComNumber = 3;
        a.Baud = 14400;
        // Precision 2 is below the digits of ValMaxi and Derive, and Cancel must still leave both
        // values exact.
        a.Precision = 2;
        a.ValMaxi = 14.004;
        a.Derive = 0.0123;
        d.AppareilCourant = &a;
        d.show();
        d.Notebook->setCurrentIndex(TConfigDlg::pPilotage);
        QVERIFY(d.voieSerieAffecte);
        d.CancelBtn->click();
        QVERIFY(!f.voies->voieSerieCin(3)->Open());
        QCOMPARE(a.Baud, 14400);
        QCOMPARE(a.ValMaxi, 14.004);
        QCOMPARE(a.Derive, 0.0123);
        // VoieSerie is cleared so that the null check after the second showing proves that nothing
        // was bound then.
        a.VoieSerie = nullptr;
        d.show();
        QCOMPARE(d.Notebook->currentIndex(), int(TConfigDlg::pGrandeur));
        QVERIFY(!d.voieSerieAffecte);
        QVERIFY(!f.voies->voieSerieCin(3)->Open());
        QCOMPARE(a.VoieSerie, nullptr);
        d.CancelBtn->click();

        // COM7 is not a played port: no port button is checked, and OK still keeps 7 and the speed
        // 14400.
        a.ComNumber = 7;
        d.show();
        QCOMPARE(texteChoisi(d.Comports), QString());
        d.OKBtn->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(a.ComNumber, quint16(7));
        QCOMPARE(a.Baud, 14400);
    }

    // "&Test" commits the controls and shows the test window on the port; an instrument with an
    // initialisation text gets it at the opening, and "Nouvelle mesure" then sends the request.
    // "Abandon" afterwards keeps what was tested.
    void testSurDemande() {
        TerminalSimule t;
        pointeCom(2, t.slave());
        // The responder answers only data ending in "M?\r", which is the request built from the
        // typed "M?|CR|"; the initialisation text "R\r" gets no answer.
        t.setRepondeur([](const QByteArray& recu) {
            return recu.endsWith("M?\r") ? QByteArray("pH 1 15.3\r\n") : QByteArray();
        });
        Fenetre f;
        TConfigDlg d(*f.voies);
        Tappareil a;
        a.NomAppareil = "Essai";
        a.ComNumber = 2;
        a.ChaineInit = "R\r";
        a.ValMaxi = 14;
        a.SymboleGrandeur = "pH";
        d.AppareilCourant = &a;
        d.show();
        d.EditDemande->setText("M?|CR|");
        d.NumeroOrdreSE->setValue(2);
        d.DelaiEdit->setText("500");
        d.EditMax->setText("14");
        d.DepassementCB->setChecked(false);
        d.EditUnite->setText("");
        QStringList journal;
        // The lambda is registered before TestBtn is clicked, because that click opens the test
        // window modally and returns only after test.close().
        dansModal<TTestDlg>([&](TTestDlg& test) {
            QVERIFY(t.attendRecu(2));
            QCOMPARE(t.prend(), QByteArray("R\r"));
            QVERIFY(test.InitBtn->isVisible());
            QVERIFY(!test.FinBtn->isVisible());
            QVERIFY(test.MesureBtn->isEnabled());
            test.MesureBtn->click();
            // The measure button stays disabled while the request waits for its answer, and comes
            // back on once the answer is in.
            QVERIFY(!test.MesureBtn->isEnabled());
            QVERIFY(attend([&] { return test.MesureBtn->isEnabled(); }));
            journal = lignes(test.MemoTest);
            test.close();
        });
        d.TestBtn->click();
        // The journal marks CR and LF as |CR| and |LF|, and its wait matches the 500 typed into
        // DelaiEdit.
        QCOMPARE(journal, QStringList({"Envoi de :", "R|CR|", "", "Envoi de :", "M?|CR|",
                                       "Attente de 500ms", "Chaine reçue :", "pH 1 15.3|CR|",
                                       "|LF|", "Valeur >mini ou <maxi", "Valeur lue : pH=15.3"}));
        // Back in the dialog, the port listens to the "Pilotage" tab again.
        d.Notebook->setCurrentIndex(TConfigDlg::pPilotage);
        // Once the test window is gone, data on COM2 reaches Memo1 again.
        t.ecrit("7\r");
        QVERIFY(attend([&] { return d.Memo1->toPlainText() == "Réception de : 7"; }));
        // Cancel still keeps the request, order number and delay, because Test had already
        // committed them; "|CR|" is stored as a real carriage return.
        d.CancelBtn->click();
        QCOMPARE(a.Demande, QByteArray("M?\r"));
        QCOMPARE(int(a.NumeroOrdre), 2);
        QCOMPARE(int(a.Delai), 500);
        QVERIFY(!f.voies->voieSerieCin(2)->Open());
        QVERIFY(f.recoitDe(2, t));
    }

    // An instrument that sends on its own: nothing is sent, the wait is Delai + 500 ms, XON and
    // XOFF are dropped; the built-in printout is played by the window's own replay.
    void testEnContinu_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("valeur");
        QTest::newRow("port") << "Essai"
                              << "pH=7.01";
        QTest::newRow("WTW 3310") << "pH-mètre WTW 3310"
                                  << "pH=7.37";
    }
    void testEnContinu() {
        QFETCH(QString, nom);
        QFETCH(QString, valeur);
        // A WTW name selects the built-in printout replay instead of bytes written to the
        // terminal.
        const bool wtw = nom.contains("WTW");
        TerminalSimule t;
        pointeCom(2, t.slave());
        Fenetre f;
        TConfigDlg d(*f.voies);
        Tappareil a;
        a.NomAppareil = nom;
        a.ComNumber = 2;
        a.EnvoiDirect = true;
        a.Demande = "pH";
        a.DebutNombre = 3;
        a.NbreLignes = 3;
        a.Delai = 100;
        a.SymboleGrandeur = "pH";
        a.UniteGrandeur = "";
        a.ValMaxi = 14;
        d.AppareilCourant = &a;
        d.show();
        QString journal;
        dansModal<TTestDlg>([&](TTestDlg& test) {
            QVERIFY(!test.InitBtn->isVisible());
            if (wtw)
                test.rejeu.TimerWTW1Timer();
            else
                t.ecrit("\x11pH 7.01\x13 25.0 C\r\n");
            QVERIFY(attend([&] { return test.MesureBtn->isEnabled(); }));
            journal = test.MemoTest->toPlainText();
            test.close();
            // Closing the test window must stop its replay timer.
            QVERIFY(!test.rejeu.TimerWTW1.isActive());
        });
        d.TestBtn->click();
        // The journal starts with the wait of a.Delai, here 100 ms, then the received string, and
        // ends with the value read.
        QVERIFY2(journal.startsWith("Attente de 100ms\nChaine reçue :\n"), qPrintable(journal));
        QVERIFY2(journal.endsWith("\nValeur lue : " + valeur), qPrintable(journal));
        // An instrument that sends on its own receives nothing, not even the "pH" request text.
        QVERIFY(t.recu().isEmpty());
        // The port is bound only on the terminal path; the WTW replay leaves voieSerieAffecte
        // false.
        QCOMPARE(d.voieSerieAffecte, !wtw);
        // The acquisition's own replay and flag are not touched.
        QVERIFY(!f.voies->simulationWTW);
        QVERIFY(!f.voies->TimerWTW1.isActive());
        d.close();
    }
};

// QTEST_MAIN provides main and runs every private slot; the .moc include is needed because this
// Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TstConfigDlg)
#include "tst_configdlg.moc"
