// Opened data in the engine: a saved file shown in place of the run, saved again as it was read,
// analysed, and given back to the set-up only once the user agrees; references kept across runs.
#include "../commun/bancacquisition.h"

#include "base/utilitaires.h"
#include "exchange/lecture.h"
#include "instruments/appareil.h"

class TstOuverture : public QObject {
    Q_OBJECT
    QTemporaryDir reglages_;
    QTemporaryDir dossier_;

    // Samples of a run on the keyboard: x from 0, y = 2x + 1.
    static void remplit(TAcquisition& f, int n, double pente = 2) {
        for (int i = 0; i < n; ++i) {
            f.graphe.mondeX.valeur[i] = i;
            f.graphe.mondeY[0].valeur[i] = pente * i + 1;
        }
        f.graphe.NbrePoints = n;
        f.dataSaved = false;
    }

private Q_SLOTS:
    void initTestCase() { banc::reglagesPrives(reglages_); }

    void ouvreEtReprend() {
        auto ph = appareilSurDemande(1, "M\r");
        BancAcquisition<> banc;
        TAcquisition& f = banc.a();
        banc.prepare({ph.get()}, maClavier);
        f.graphe.mondeX.Nom = QStringLiteral("V");
        f.graphe.mondeX.Unite = QStringLiteral("mL");
        remplit(f, 12);
        const QString kw3 = dossier_.filePath(QStringLiteral("essai.kw3"));
        QVERIFY(f.EnregistreFichier(kw3));
        f.graphe.NbrePoints = 3;
        f.dataSaved = false;

        const TFichierLu lu = LitFichierDonnees(kw3);
        QCOMPARE(lu.erreur, QString());
        // Unsaved samples: the user is asked, and a refusal keeps them.
        banc.dialogues_->reponses = {false};
        QVERIFY(!f.OuvreDonnees(lu.pages[0]));
        QCOMPARE(f.graphe.NbrePoints, 3);
        QVERIFY(!f.donneesOuvertes());
        banc.dialogues_->reponses = {true};
        QVERIFY(f.OuvreDonnees(lu.pages[0]));
        QCOMPARE(banc.dialogues_->vus.last(), QStringLiteral("Perte des données courantes ?"));
        QVERIFY(f.donneesOuvertes());
        QCOMPARE(f.graphe.NbrePoints, 12);
        QCOMPARE(f.AppareilAcq[0]->SymboleGrandeur, QStringLiteral("pH"));
        QVERIFY(f.AppareilAcq[0] != ph.get());
        QVERIFY(f.commandes().Fichier && f.commandes().Acquerir);
        QVERIFY(!f.pagePossible());
        // The set-up saved meanwhile is the one put aside.
        const QString tm2 = dossier_.filePath(QStringLiteral("config.tm2"));
        QVERIFY(f.SauveConfig(tm2));
        QFile config(tm2);
        QVERIFY(config.open(QIODevice::ReadOnly));
        QVERIFY(config.readAll().contains("Nom0=Essai pH"));

        // Saved again, the file is the same but for the date line.
        const QString copie = dossier_.filePath(QStringLiteral("copie.kw3"));
        QVERIFY(f.EnregistreFichier(copie));
        const TFichierLu relu = LitFichierDonnees(copie);
        QCOMPARE(relu.pages[0].abscisses, lu.pages[0].abscisses);
        QCOMPARE(relu.pages[0].voies[0].valeurs, lu.pages[0].voies[0].valeurs);
        QCOMPARE(relu.pages[0].NomX, QStringLiteral("V"));

        // The derivative as a second channel; the fit of the first.
        QVERIFY(f.AjouteDerivee(0));
        QCOMPARE(f.graphe.NbreVoies, 2);
        QCOMPARE(f.AppareilAcq[1]->SymboleGrandeur, QStringLiteral("dpH/dV"));
        QCOMPARE(f.AppareilAcq[1]->UniteGrandeur, QStringLiteral("1/mL"));
        QCOMPARE(f.graphe.mondeY[1].valeur[5], 2.0);
        QVERIFY(f.AjouteDroite(0, 0, 11));
        QCOMPARE(f.analyses.last().ligne.pente, 2.0);
        QVERIFY(!f.AnalyseEquivalence(0));

        // "Acquérir" asks before leaving data the user changed, then gives the set-up back.
        banc.dialogues_->reponses = {true};
        f.Acquerir();
        QVERIFY(!f.donneesOuvertes());
        QCOMPARE(f.AppareilAcq[0], ph.get());
        QCOMPARE(f.graphe.NbreVoies, 1);
        QVERIFY(f.analyses.isEmpty());
    }

    // References stay across runs, and hide or go on demand; an opened page can be one.
    void references() {
        auto ph = appareilSurDemande(1, "M\r");
        BancAcquisition<> banc;
        TAcquisition& f = banc.a();
        banc.prepare({ph.get()}, maClavier);
        QVERIFY(!f.GardeReference());
        remplit(f, 5);
        f.InfosPage.Commentaire = {QStringLiteral("0,1 mol/L")};
        QSignalSpy change(&f, &TAcquisition::referencesChangees);
        QVERIFY(f.GardeReference());
        banc.dialogues_->reponses = {true};
        QVERIFY(f.RaZ());
        remplit(f, 7, 3);
        f.InfosPage.Commentaire = {};
        QVERIFY(f.GardeReference());
        banc.prepare({ph.get()}, maClavier);
        QCOMPARE(f.graphe.NbrePoints, 0);
        QCOMPARE(f.references.size(), 2);
        QCOMPARE(f.references[0].nom, QStringLiteral("0,1 mol/L"));
        QCOMPARE(f.references[0].page.voies[0].valeurs[4], 9.0);
        QCOMPARE(int(f.references[1].page.abscisses.size()), 7);
        QVERIFY(!f.references[1].nom.isEmpty());
        f.MontreReference(0, false);
        QVERIFY(!f.references[0].visible);
        f.RetireReference(0);
        QCOMPARE(f.references.size(), 1);
        QCOMPARE(f.references[0].page.voies[0].valeurs[1], 4.0);
        QCOMPARE(change.count(), 4);

        // A kw3 may take them as extra pages.
        remplit(f, 4);
        f.referencesEnPages = true;
        const QString kw3 = dossier_.filePath(QStringLiteral("references.kw3"));
        QVERIFY(f.EnregistreFichier(kw3));
        const TFichierLu lu = LitFichierDonnees(kw3);
        QCOMPARE(lu.pages.size(), 2);
        QCOMPARE(int(lu.pages[1].abscisses.size()), 7);
        QCOMPARE(lu.pages[1].voies[0].valeurs[1], 4.0);
    }
};

QTEST_GUILESS_MAIN(TstOuverture)
#include "tst_ouverture.moc"
