// A new instrument described through the main window's device management, tried against a
// simulated instrument, saved to a private device file, found again after a restart in the
// device selection and acquired from; then moved to another port from its channel panel.
#include "../commun/bancfenetre.h"
#include "../commun/gestes.h"

#include "dialogs/cfgappdlg.h"
#include "dialogs/choixappdlg.h"
#include "dialogs/choixconfigdlg.h"
#include "dialogs/configdlg.h"
#include "dialogs/testdlg.h"
#include "instruments/listeappareil.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

using namespace banc;

namespace {
// The device name is typed in the description dialog, then searched for in the reread module, in
// the selection combo, and as the channel title.
const QString nom = QStringLiteral("Essai pH-mètre RS");

// A pH meter answering "pH 1 <valeur>" to "M?" followed by CR.
QByteArray reponse(const QByteArray& demande, const char* valeur) {
    // Any request other than exactly "M?\r" gets an empty answer. With valeur "7.02", the answer
    // is "pH 1 7.02\r\n".
    return demande == "M?\r" ? QByteArray("pH 1 ") + valeur + "\r\n" : QByteArray();
}

// The program's device list, read from `chemin` as at a start.
std::unique_ptr<TModuleAppareils> demarre(const QString& chemin) {
    // An empty pointer is returned when the device file cannot be loaded, so QVERIFY(module) stops
    // the test there.
    auto module = std::make_unique<TModuleAppareils>(chemin);
    if (!module->ChargeAppareils()) return {};
    return module;
}
} // namespace

class TstAppareils : public QObject {
    Q_OBJECT
    QTemporaryDir dossier_;
    // Holds the module that was installed before the test, given back in cleanupTestCase.
    std::unique_ptr<TModuleAppareils> ancien_;

private Q_SLOTS:
    void initTestCase() {
        reglagesPrives(dossier_);
        aucunPort();
    }
    void cleanupTestCase() {
        // The module is restored only if one was taken, because nouvelAppareil may fail before
        // installing its own.
        if (ancien_) installeModuleAppareils(std::move(ancien_));
    }

    void nouvelAppareil() {
        // COM3 answers 7.02 and COM4 answers 8.50, so later checks can tell which port a value
        // came from.
        InstrumentSimule com3(3, [](int, const QByteArray& d) { return reponse(d, "7.02"); });
        InstrumentSimule com4(4, [](int, const QByteArray& d) { return reponse(d, "8.50"); });
        const QString fichier = dossier_.filePath(QStringLiteral("appareils.ini"));
        auto module = demarre(fichier);
        QVERIFY(module);
        // The catalogue size is counted before creating the device, to check that creation adds
        // exactly one entry.
        const int catalogue = module->listeAppareil.Count();
        ancien_ = installeModuleAppareils(std::move(module));

        QStringList journal;
        {
            // The first window and its dialogs are destroyed at the end of this block, before the
            // device file is read again.
            BancAcquisition<TCinetiqueMain> banc;
            TCinetiqueMain& f = *banc.fenetre;
            // Each modal handler is registered before the action that opens its dialog. Here the
            // device-management trigger comes last, and inside, the test dialog's handler is set
            // before TestBtn.
            dansModal<TChoixConfigDlg>([&](TChoixConfigDlg& g) {
                // Nothing selected: a description of its own, not a copy.
                g.ListBoxAppareil->setCurrentRow(-1);
                dansModal<TConfigDlg>([&](TConfigDlg& c) {
                    c.EditNomAppareil->setText(nom);
                    c.nomGrandeurCombo->setEditText(QStringLiteral("pH"));
                    c.EditSymbole->setText(QStringLiteral("pH"));
                    c.EditUnite->clear();
                    c.PrecisionSE->setValue(3);
                    c.EditMin->clear();
                    QTest::keyClicks(c.EditMin, QStringLiteral("0"));
                    c.EditMax->clear();
                    QTest::keyClicks(c.EditMax, QStringLiteral("14"));
                    choisit(c.Comports, QStringLiteral("COM3"));
                    choisit(c.BaudsRG, QStringLiteral("9600"));
                    choisit(c.ParityRG, QStringLiteral("Sans"));
                    choisit(c.DatabitsRG, QStringLiteral("8"));
                    choisit(c.StopbitsRG, QStringLiteral("1"));
                    choisit(c.EnvoiDonneesRG, QStringLiteral("sur demande"));
                    choisit(c.FixeRG, QStringLiteral("variable"));
                    c.DelaiEdit->setText(QStringLiteral("200"));
                    c.NbreLignesSE->setValue(1);
                    c.NumeroOrdreSE->setValue(2);
                    // "|CR|" is the notation for a carriage return; the journal shows received
                    // text the same way.
                    c.EditDemande->setText(QStringLiteral("M?|CR|"));
                    dansModal<TTestDlg>([&](TTestDlg& t) {
                        t.MesureBtn->click();
                        // The measure is over when the button is enabled again; the journal is
                        // copied before the dialog closes.
                        QVERIFY(attend([&] { return t.MesureBtn->isEnabled(); }));
                        journal = t.MemoTest->toPlainText().split(QLatin1Char('\n'));
                        t.close();
                    });
                    c.TestBtn->click();
                    c.OKBtn->click();
                });
                // CreerBtn opens the description dialog registered above. After its OK, the list
                // holds one more device.
                g.CreerBtn->click();
                QCOMPARE(g.ListBoxAppareil->count(), catalogue + 1);
                // Saving writes the description to the private device file that demarre reads
                // again below.
                g.EnregistreBtn->click();
                g.ExitBtn->click();
            });
            f.GestionAppareilsItem->trigger();
            // No message box was shown during the whole creation.
            QVERIFY(banc.dialogues_->vus.isEmpty());
        }
        // The journal starts with the sent request, contains the raw answer, and ends with the
        // decoded value.
        QCOMPARE(journal.value(0), QStringLiteral("Envoi de :"));
        QCOMPARE(journal.value(1), QStringLiteral("M?|CR|"));
        QVERIFY2(journal.contains(QStringLiteral("pH 1 7.02|CR|")), qPrintable(journal.join('/')));
        QCOMPARE(journal.last(), QStringLiteral("Valeur lue : pH=7.02"));

        // A new start reads the device file: the description is offered under its quantity.
        auto relu = demarre(fichier);
        QVERIFY(relu);
        // Finding the device in a freshly loaded module shows that it was saved to the file.
        QVERIFY(relu->ChercheAppareil(nom));
        installeModuleAppareils(std::move(relu));
        BancAcquisition<TCinetiqueMain> banc;
        TCinetiqueMain& f = *banc.fenetre;
        QObject::disconnect(&f.acq().Timer, nullptr, &f.acq(), nullptr);
        dansModal<TChoixAppDlg>([&](TChoixAppDlg& d) {
            // Clicking the pH quantity button lets the combo offer devices of that quantity.
            for (QAbstractButton* b : d.GrandeurGroupe->buttons())
                if (b->text() == QLatin1String("pH")) b->click();
            const int i = d.ListeAppareilCombo->findText(nom);
            QVERIFY(i >= 0);
            d.ListeAppareilCombo->setCurrentIndex(i);
            d.AddBtn->click();
            // The port stored with the description, COM3, is preselected for the new channel.
            QCOMPARE(texteChoisi(d.Coms[0]), QStringLiteral("COM3"));
            d.OKBtn->click();
        });
        f.AjouterBtn->click();
        QCOMPARE(f.graphe.NbreVoies, 1);
        QCOMPARE(f.groupBoxs[0]->title(), nom);
        QCOMPARE(f.acq().EtatAcq, eaAttente);
        f.EnregistreBtn->click();
        // The first point is recorded at the start, and the second after one 1000 ms tick; its
        // value 7.02 comes from COM3.
        QVERIFY(banc.attend([&] { return f.graphe.NbrePoints == 1; }));
        QVERIFY(banc.tick(1000, [&] { return f.graphe.NbrePoints == 2; }));
        QCOMPARE(f.graphe.mondeY[0].valeur[1], 7.02);
        // Samples are unsaved, which is why the next two actions ask before discarding them.
        QVERIFY(!f.acq().dataSaved);

        // The device management would set everything up again: asked first; No keeps the run.
        banc.dialogues_->reponses = {false};
        f.GestionAppareilsItem->trigger();
        QCOMPARE(banc.dialogues_->vus,
                 QStringList{QStringLiteral("Perte des données courantes ?")});
        QCOMPARE(f.graphe.NbrePoints, 2);
        QCOMPARE(f.acq().EtatAcq, eaEnCours);
        QVERIFY(f.acq().Timer.isActive());
        banc.dialogues_->vus.clear();

        // From the channel panel, to COM4 with unsaved samples: asked; No keeps the port, the
        // samples and the run.
        const auto versCom4 = [&] {
            dansModal<TCfgAppDlg>([&](TCfgAppDlg& c) {
                QCOMPARE(c.windowTitle(), nom);
                choisit(c.Comports, QStringLiteral("COM4"));
                c.OKBtn->click();
            });
            QTest::mouseClick(f.groupBoxs[0], Qt::LeftButton);
        };
        banc.dialogues_->reponses = {false};
        versCom4();
        QCOMPARE(banc.dialogues_->vus,
                 QStringList{QStringLiteral("Pertes des données courantes ?")});
        Tappareil* A = f.acq().AppareilAcq[0];
        QCOMPARE(int(A->ComNumber), 3);
        QCOMPARE(f.graphe.NbrePoints, 2);
        QCOMPARE(f.acq().EtatAcq, eaEnCours);
        // The run still polls COM3 and records the next point.
        QVERIFY(banc.tick(1000, [&] { return f.graphe.NbrePoints == 3; }));

        // Yes: the set-up starts again on COM4, whose instrument answers from then on.
        banc.dialogues_->reponses = {true};
        // The COM3 request count is frozen here to prove that no request reaches it after the
        // move.
        const int surCom3 = com3.demandes;
        versCom4();
        QCOMPARE(int(A->ComNumber), 4);
        QCOMPARE(f.acq().EtatAcq, eaAttente);
        // Yes restarts the set-up: the samples are cleared and the state goes back to waiting.
        QCOMPARE(f.graphe.NbrePoints, 0);
        const int avant = com4.demandes;
        // Waits for a new request on COM4 and for its value 8.5 to become the current one.
        QVERIFY(banc.tick(1000, [&] { return com4.demandes > avant && A->ValeurCourante == 8.5; }));
        QCOMPARE(com3.demandes, surCom3);
    }
};

// A full GUI main is used since real windows and dialogs are shown.
QTEST_MAIN(TstAppareils)
#include "tst_appareils.moc"
