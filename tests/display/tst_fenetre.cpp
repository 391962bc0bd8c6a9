/*
 * Drives the main acquisition window as a user would and checks what it shows and keeps. The
 * checks cover its start-up state, the timer interval and buttons chosen by acquisition mode and
 * state, keyboard entry, suspend and resume, and closing with unsaved data. They also cover the
 * splitter width and window geometry brought back at the next start, the recent-instrument list
 * and trace index stored in settings, Greek-letter shortcuts, axis fitting and the clipboard.
 * Before each test, init() empties the settings and installs a fresh scripted dialog object, whose
 * queued answers and recorded questions stand in for message boxes. Three capture tests run only
 * when TELMIRA_CAPTURES names a folder, and save screenshots there.
 */
#include "../commun/bancfenetre.h"
#include "base/dialogues.h"
#include "base/reglages.h"
#include "base/utilitaires.h"
#include "dialogs/filtreclavier.h"
#include "display/cinetiquemain.h"
#include "instruments/appareil.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

// Registers the two enums so they can be QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(TModeAcq)
Q_DECLARE_METATYPE(TEtatAcquisition)

namespace {
// A widget placed on a toolbar is shown or hidden through its action, so the action's visibility
// is read. A widget not on the bar counts as not visible.
bool visibleDansBarre(QToolBar* barre, QWidget* bouton) {
    for (QAction* a : barre->actions())
        if (barre->widgetForAction(a) == bouton) return a->isVisible();
    return false;
}
} // namespace

// The main window's acquisition state, its settings and its close, driven as a user would.
class TstFenetre : public QObject {
    Q_OBJECT

    QTemporaryDir reglages_;
    // Taken before ownership moves into installeDialogues, so tests can queue answers and read the
    // questions asked.
    DialoguesScriptes* reponses_ = nullptr;

private Q_SLOTS:
    void initTestCase() {
        // Qt's test mode sends the standard locations to test-specific folders.
        QStandardPaths::setTestModeEnabled(true);
        // Native-format user settings are written under the private folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, reglages_.path());
    }
    void init() {
        // Emptied before each test, so one test's stored values never reach the next.
        ouvreReglages()->clear();
        auto d = std::make_unique<DialoguesScriptes>();
        reponses_ = d.get();
        installeDialogues(std::move(d));
    }

    void etatAuDemarrage() {
        TCinetiqueMain f;
        f.show();
        QCOMPARE(f.windowTitle(), QStringLiteral("Acquisition par appareils à sortie Telmira"));
        QCOMPARE(f.acq().EtatAcq, eaNone);
        QCOMPARE(f.acq().ModeAcq, maTemps);
        QCOMPARE(f.acq().DeltatMesure, quint16(1));
        QCOMPARE(f.acq().DeltatMin, quint16(1));
        QCOMPARE(f.acq().DureeMesure, 120);
        // No channel is configured at start.
        QCOMPARE(f.graphe.NbreVoies, 0);
        QVERIFY(!f.acq().Timer.isActive());
        QVERIFY(f.acq().dataSaved);
        QCOMPARE(f.DureeEdit->text(), QStringLiteral("0:02:00"));
        QCOMPARE(f.NombreLabel->text(), QStringLiteral("N=120"));
        QCOMPARE(f.DeltaLabel->text(), QStringLiteral("δt(s)"));
        QCOMPARE(f.DeltatSE->value(), 1);
        QVERIFY(f.PanelTemps->isVisible());
        // A newcomer is told what to do first; with no serial port, the demonstration too.
        auto* guide = f.findChild<QLabel*>(QStringLiteral("LabelGuide"));
        QVERIFY(guide && guide->isVisible());
        // QTRY because the guide's text may be settled only after events have been processed.
        QTRY_VERIFY(
            guide->text().startsWith(QStringLiteral("Pour commencer : « Ajouter appareil »")));
        // Without a channel there is nothing to acquire nor to show in large digits.
        for (QToolButton* b : {f.EnregistreBtn, f.PleinEcranBtn, f.RepereBtn, f.UndoBtn, f.StopBtn,
                               f.ResetBtn, f.KalventoSaveBtn, f.CopyBtn})
            QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
        QVERIFY(!visibleDansBarre(f.ToolBar1, f.BuretteBtn));
        QVERIFY(!visibleDansBarre(f.ToolBar2, f.AideBtn)); // no help beside the test
        QVERIFY(!f.EnregistreNouvellePageItem->isEnabled());
        // Each channel's group box carries its own index in the "Tag" property and stays hidden
        // with no channel.
        for (int v = 0; v < Tgraphe::MaxVoies; ++v) {
            QVERIFY(f.groupBoxs[v] && f.labels[v] && f.speedButtons[v]);
            QCOMPARE(f.groupBoxs[v]->property("Tag").toInt(), v);
            QVERIFY(!f.groupBoxs[v]->isVisible());
        }
        QVERIFY(!f.ClavierGB->isVisible());
        QCOMPARE(f.PanelDuree->text(), QStringLiteral("00:00:00"));
    }

    void intervalleDuTimer_data() {
        QTest::addColumn<TModeAcq>("mode");
        QTest::addColumn<TEtatAcquisition>("etat");
        QTest::addColumn<int>("deltat");
        QTest::addColumn<int>("deltatMin");
        QTest::addColumn<int>("voies");
        QTest::addColumn<int>("intervalle");
        QTest::addColumn<bool>("actif");
        // In time mode the interval is the larger of DeltatMesure and DeltatMin in milliseconds: 2
        // and 5 s give 5000 ms, 2 and 1 s give 2000 ms. In the other running rows it follows
        // DeltatMin, as "attente" shows: 7 and 3 give 3000 ms.
        QTest::newRow("en cours, min plus grand")
            << maTemps << eaEnCours << 2 << 5 << 1 << 5000 << true;
        QTest::newRow("en cours, deltat") << maTemps << eaEnCours << 2 << 1 << 1 << 2000 << true;
        QTest::newRow("attente") << maTemps << eaAttente << 7 << 3 << 2 << 3000 << true;
        // In master-instrument mode the timer is never running, though its interval is still set.
        QTest::newRow("maitre en cours")
            << maAppareilMaitre << eaEnCours << 4 << 1 << 1 << 1000 << false;
        QTest::newRow("maitre attente")
            << maAppareilMaitre << eaAttente << 4 << 2 << 1 << 2000 << false;
        QTest::newRow("burette") << maBuretteTelmira << eaEnCours << 4 << 1 << 1 << 1000 << true;
        QTest::newRow("burette lente")
            << maBuretteTelmira << eaEnCours << 4 << 2 << 1 << 2000 << true;
        // With no channel the timer stays stopped, even while waiting.
        QTest::newRow("sans voie") << maTemps << eaAttente << 1 << 1 << 0 << 1000 << false;
        QTest::newRow("none") << maIncrement << eaNone << 1 << 1 << 3 << 1000 << false;
        QTest::newRow("increment") << maIncrement << eaIncrement << 9 << 2 << 3 << 2000 << true;
    }
    void intervalleDuTimer() {
        QFETCH(TModeAcq, mode);
        QFETCH(TEtatAcquisition, etat);
        QFETCH(int, deltat);
        QFETCH(int, deltatMin);
        QFETCH(int, voies);
        TCinetiqueMain f;
        f.acq().ModeAcq = mode;
        f.acq().DeltatMesure = quint16(deltat);
        f.acq().DeltatMin = quint16(deltatMin);
        f.graphe.NbreVoies = voies;
        f.acq().SetEtatAcq(etat);
        // QTEST compares against the value in the row's column of that name.
        QTEST(f.acq().Timer.interval(), "intervalle");
        QTEST(f.acq().Timer.isActive(), "actif");
        // Reponse is set after SetEtatAcq in every row.
        QVERIFY(f.acq().Reponse);
        QCOMPARE(f.StopBtn->isEnabled(), etat == eaEnCours);
        // isVisibleTo is used because the window is never shown here.
        QCOMPARE(f.PanelTemps->isVisibleTo(&f), mode == maTemps);
    }

    void boutonsSelonEtat() {
        TCinetiqueMain f;
        f.graphe.NbreVoies = 1;
        f.acq().ModeAcq = maIncrement;
        f.EnregistreBtn->setEnabled(true);
        f.graphe.NbrePoints = 10;
        // In increment mode, the end of an acquisition leaves EnregistreBtn as it was, forced
        // enabled just above.
        f.acq().SetEtatAcq(eaTerminee);
        QVERIFY(f.EnregistreBtn->isEnabled()); // unchanged in this mode
        QVERIFY(f.ResetBtn->isEnabled());
        QVERIFY(f.EnregistreNouveauFichierItem->isEnabled());
        QVERIFY(f.KalventoSaveBtn->isEnabled());
        QVERIFY(!f.RepereBtn->isEnabled());

        f.acq().ModeAcq = maTemps;
        f.acq().SetEtatAcq(eaTerminee);
        // In time mode, with points recorded, acquiring again is refused; with no point, it is
        // allowed.
        QVERIFY(!f.EnregistreBtn->isEnabled());
        f.graphe.NbrePoints = 0;
        f.acq().SetEtatAcq(eaTerminee);
        QVERIFY(f.EnregistreBtn->isEnabled());
        QVERIFY(!f.ResetBtn->isEnabled());
        QVERIFY(!f.EnregistreNouveauFichierItem->isEnabled());

        f.graphe.NbrePoints = 2;
        // While acquiring, a mark can be placed but a new acquisition cannot start.
        f.acq().SetEtatAcq(eaEnCours);
        QVERIFY(!f.EnregistreBtn->isEnabled());
        QVERIFY(f.RepereBtn->isEnabled());
        // What was recorded can always be saved, copied or sent.
        QVERIFY(f.EnregistreNouveauFichierItem->isEnabled());
        QVERIFY(f.CopyBtn->isEnabled());
    }

    void entreeClavier() {
        TCinetiqueMain f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.acq().ModeAcq = maClavier;
        f.ClavierGB->show();
        f.graphe.mondeX.Nom = QStringLiteral("V");
        f.graphe.mondeX.Unite = QStringLiteral("mL");
        f.ClavierEdit->setText(QStringLiteral("12"));
        // Entering keyboard state empties the box and titles the group with the x axis's name and
        // unit.
        f.acq().SetEtatAcq(eaClavier);
        QCOMPARE(f.ClavierEdit->text(), QString());
        QCOMPARE(f.ClavierGB->title(), QStringLiteral("Clavier=V/mL"));
        // QTRY because focus arrives through the event loop.
        QTRY_VERIFY(f.ClavierEdit->hasFocus());
    }

    void suspendEtReprise() {
        TCinetiqueMain f;
        f.graphe.NbreVoies = 2;
        f.acq().SetEtatAcq(eaAttente);
        QVERIFY(f.acq().Timer.isActive());
        const bool acquerir = f.EnregistreBtn->isEnabled();
        // Suspending stops the timer and leaves the state at eaNone. Resuming brings back the
        // state and the timer as they were.
        f.acq().SuspendAcq();
        QCOMPARE(f.acq().EtatAcq, eaNone);
        QVERIFY(!f.acq().Timer.isActive());
        f.acq().RepriseAcq();
        QCOMPARE(f.acq().EtatAcq, eaAttente);
        QVERIFY(f.acq().Timer.isActive());
        QCOMPARE(f.EnregistreBtn->isEnabled(), acquerir);

        // From eaNone there is nothing to resume, so the timer stays stopped.
        f.acq().SetEtatAcq(eaNone);
        f.acq().SuspendAcq();
        f.acq().RepriseAcq();
        QVERIFY(!f.acq().Timer.isActive());
    }

    void fermeture() {
        {
            TCinetiqueMain f;
            f.show();
            QVERIFY(f.close());
            // With nothing recorded the window closes without a question.
            QVERIFY(reponses_->vus.isEmpty()); // nothing recorded: no question
        }
        TCinetiqueMain f;
        f.show();
        f.graphe.NbreVoies = 1;
        f.acq().SetEtatAcq(eaAttente);
        f.acq().dataSaved = false;
        f.graphe.NbrePoints = 3;
        // The scripted answer "no" to the single question refuses the close.
        reponses_->reponses = {false};
        QVERIFY(!f.close());
        QCOMPARE(reponses_->vus, QStringList{QStringLiteral("Données non sauvées, quitter ?")});
        QVERIFY(f.isVisible());
        // A refused close leaves the acquisition running.
        QVERIFY(f.acq().Timer.isActive()); // the readings go on as they were
        reponses_->reponses = {true};
        QVERIFY(f.close());
    }

    // Nine channels on a wide screen: the plot keeps most of the width; the widths the user
    // drags and the window's geometry come back at the next start.
    void neufVoies() {
        // Declared before the windows, so the instruments outlive both of them.
        std::vector<std::unique_ptr<Tappareil>> voies;
        int largeurGrille = 0;
        {
            TCinetiqueMain f;
            f.resize(1600, 900);
            f.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f));
            for (int v = 0; v < 9; ++v) {
                voies.push_back(std::make_unique<Tappareil>());
                voies.back()->NomAppareil = QStringLiteral("Voie %1").arg(v);
                f.acq().AppareilAcq[v] = voies.back().get();
            }
            f.graphe.NbreVoies = 9;
            // Lays out the nine channels' panels.
            f.acq().InitAttente();
            // QTRY because the layout settles only after events are processed.
            QTRY_VERIFY(f.Oscillo->width() > 800);
            QVERIFY(f.PanelGrid->width() <= 400);
            // Handle 1 lies between the splitter's first and second widgets. It is dragged 60
            // pixels to the right.
            QSplitterHandle* poignee = f.Separateur->handle(1);
            QTest::mousePress(poignee, Qt::LeftButton, {}, QPoint(2, 50));
            QTest::mouseMove(poignee, QPoint(62, 50));
            QTest::mouseRelease(poignee, Qt::LeftButton, {}, QPoint(62, 50));
            largeurGrille = f.PanelGrid->width();
            QVERIFY(largeurGrille > 0);
            // Laying out again keeps the width the user dragged.
            f.acq().InitAttente();
            QCOMPARE(f.PanelGrid->width(), largeurGrille);
            // Closing stores the width and the geometry read by the next window.
            QVERIFY(f.close());
        }
        TCinetiqueMain f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.size(), QSize(1600, 900));
        QTRY_COMPARE(f.PanelGrid->width(), largeurGrille);
    }

    void appareilsRecents() {
        {
            const auto r = ouvreReglages();
            // Nine stored names. Dropping the empty one and "ALPHA", a case-insensitive duplicate
            // of "alpha", leaves the seven below.
            r->setValue("AppareilRecent/Nombre", "9");
            const QStringList noms = {"Heito", "alpha",     "WTW 197",         "",    "Beta",
                                      "ALPHA", "Sartorius", "Orion Star (pH)", "Zeta"};
            for (int i = 0; i < noms.size(); ++i)
                r->setValue("AppareilRecent/N" + QString::number(i), noms[i]);
            r->setValue("AppareilRecent/Liste", "0");
            r->setValue("FichierTrace/Index", "4");
        }
        Tappareil a, b;
        a.NomAppareil = QStringLiteral("CECIL 1000 (A)");
        b.NomAppareil = QStringLiteral("Jenway 4520");
        {
            TCinetiqueMain f;
            // Sorted without regard to case, duplicates and empty names dropped.
            QCOMPARE(f.OldAppareilAcq, QStringList({"alpha", "Beta", "Heito", "Orion Star (pH)",
                                                    "Sartorius", "WTW 197", "Zeta"}));
            // The port table advances the stored index: each run traces to new files.
            QCOMPARE(f.acq().voiesSerie->indexFichierTrace, 5);
            QCOMPARE(f.acq().voiesSerie->voieSerieCin(1)->TraceName(),
                     QStringLiteral("telmira_1e.trc"));
            // Eight names here, plus the two channels' instruments, make ten, one more than the
            // nine kept.
            f.OldAppareilAcq.append(QStringLiteral("Zz dernier"));
            QCOMPARE(f.OldAppareilAcq.size(), 8);
            f.graphe.NbreVoies = 2;
            f.acq().AppareilAcq[0] = &a;
            f.acq().AppareilAcq[1] = &b;
            // The index stored at close is the current one, 6.
            f.acq().voiesSerie->indexFichierTrace = 6;
            f.show();
            QVERIFY(f.close());
        }
        const auto r = ouvreReglages();
        // One name (the first in order) leaves, two come in.
        QCOMPARE(r->value("AppareilRecent/Nombre").toString(), QStringLiteral("9"));
        QCOMPARE(r->value("AppareilRecent/N0").toString(), QStringLiteral("Beta"));
        QCOMPARE(r->value("AppareilRecent/N1").toString(), QStringLiteral("CECIL 1000 (A)"));
        QCOMPARE(r->value("AppareilRecent/Liste").toString(), QStringLiteral("0"));
        QCOMPARE(r->value("FichierTrace/Index").toString(), QStringLiteral("6"));
    }

    void reglagesIllisibles() {
        {
            const auto r = ouvreReglages();
            r->setValue("AppareilRecent/Nombre", "beaucoup");
            r->setValue("FichierTrace/Index", "x");
        }
        TCinetiqueMain f;
        // An unreadable count gives an empty list, and an unreadable index falls back to 1.
        QVERIFY(f.OldAppareilAcq.isEmpty());
        QCOMPARE(f.acq().voiesSerie->indexFichierTrace, 1);
    }

    void aideDansLeTitre() {
        TCinetiqueMain f;
        QStatusTipEvent avec(
            QStringLiteral("Pour enregistrer la valeur, valider par la touche entrée"));
        // A status tip is shown in the window title, and an empty one brings back the usual title.
        QApplication::sendEvent(&f, &avec);
        QCOMPARE(f.windowTitle(),
                 QStringLiteral("Pour enregistrer la valeur, valider par la touche entrée"));
        QStatusTipEvent sans{QString()};
        QApplication::sendEvent(&f, &sans);
        QCOMPARE(f.windowTitle(), QStringLiteral("Acquisition par appareils à sortie Telmira"));
    }

    void lettresGrecques_data() {
        QTest::addColumn<int>("touche");
        QTest::addColumn<bool>("majuscule");
        QTest::addColumn<QString>("tape");
        QTest::newRow("Ctrl+G") << int(Qt::Key_G) << false << "γ";
        QTest::newRow("Ctrl+Shift+G") << int(Qt::Key_G) << true << "Γ";
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << false << "ω";
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << false << "ο";
        // With Shift, O gives the Latin capital O, as the row expects.
        QTest::newRow("Ctrl+Shift+O") << int(Qt::Key_O) << true << "O";
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << false << "σ";
        QTest::newRow("Ctrl+L") << int(Qt::Key_L) << false << "λ";
        QTest::newRow("Ctrl+Shift+D") << int(Qt::Key_D) << true << "Δ";
        // These rows have no selection, so Ctrl with C, X or V types what the row expects instead
        // of using the clipboard.
        QTest::newRow("Ctrl+C sans selection") << int(Qt::Key_C) << false << "χ";
        QTest::newRow("Ctrl+X sans selection") << int(Qt::Key_X) << false << "ξ";
        QTest::newRow("Ctrl+V sans selection") << int(Qt::Key_V) << false << "v";
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << false << "α";
    }
    void lettresGrecques() {
        QFETCH(int, touche);
        QFETCH(bool, majuscule);
        TFiltreClavier filtre;
        // Installed on the application, the filter sees key events before the widgets do. It is
        // removed at the end.
        qApp->installEventFilter(&filtre);
        TCinetiqueMain f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // Any edit box takes the letter; the duration box only takes duration characters.
        auto* libre = new QLineEdit(f.PanelTemps);
        // Only boxes marked through permetGrec take the letters.
        TFiltreClavier::permetGrec({libre});
        libre->show();
        for (QWidget* edition : {static_cast<QWidget*>(libre), static_cast<QWidget*>(f.DureeEdit),
                                 static_cast<QWidget*>(f.DeltatSE)}) {
            auto* ligne = qobject_cast<QLineEdit*>(edition);
            // A spin box's text is held by its child line edit.
            if (!ligne) ligne = edition->findChild<QLineEdit*>();
            ligne->clear();
            edition->setFocus();
            QTRY_VERIFY(edition->hasFocus());
            const Qt::KeyboardModifiers mods =
                Qt::ControlModifier | (majuscule ? Qt::ShiftModifier : Qt::NoModifier);
            QTest::keyClick(edition, Qt::Key(touche), mods);
            // Only the free box's text is checked; the other two only get the key press.
            if (edition == libre) QTEST(ligne->text(), "tape");
        }
        // A box not meant for names and units (a number, a path) keeps the standard
        // shortcuts: Ctrl+A selects all and no letter is typed.
        auto* nombre = new QLineEdit(QStringLiteral("5"), f.PanelTemps);
        nombre->show();
        nombre->setFocus();
        QTRY_VERIFY(nombre->hasFocus());
        QTest::keyClick(nombre, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(nombre->text(), QStringLiteral("5"));
        // Ctrl+A selected all of "5" and typed nothing.
        QCOMPARE(nombre->selectedText(), QStringLiteral("5"));
        qApp->removeEventFilter(&filtre);
    }

    // "Ajuster" (its button or Alt+A) fits every channel's axis to its samples, gaps aside.
    void ajuster() {
        TCinetiqueMain f;
        f.resize(1200, 700);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.graphe.NbreVoies = 2;
        // NaN marks a gap, which the fit ignores.
        const double y0[] = {2, NaN, 4, 3}, y1[] = {-50, -40, NaN, -45};
        for (int i = 0; i < 4; ++i) {
            f.graphe.mondeX.valeur[std::size_t(i)] = i;
            f.graphe.mondeY[0].valeur[std::size_t(i)] = y0[i];
            f.graphe.mondeY[1].valeur[std::size_t(i)] = y1[i];
        }
        f.graphe.NbrePoints = 4;
        f.graphe.mondeY[0].SetMinMax(0, 100);
        f.graphe.mondeY[1].SetMinMax(0, 1);
        auto* bouton = f.findChild<QToolButton*>(QStringLiteral("AjusterBtn"));
        QVERIFY(bouton);
        QTest::keyClick(&f, Qt::Key_A, Qt::AltModifier);
        // Each axis gets a margin of 2% of its samples' range. The first channel spans 2 to 4, a
        // range of 2, so ±0.04. The second spans -50 to -40, a range of 10, so ±0.2.
        QVERIFY(qFuzzyCompare(f.graphe.mondeY[0].mini, 2 - 0.04));
        QVERIFY(qFuzzyCompare(f.graphe.mondeY[0].maxi, 4 + 0.04));
        QVERIFY(qFuzzyCompare(f.graphe.mondeY[1].mini, -50 - 0.2));
        QVERIFY(qFuzzyCompare(f.graphe.mondeY[1].maxi, -40 + 0.2));
        // The axis is spoiled again, so the button is seen to fit it as well.
        f.graphe.mondeY[0].SetMinMax(0, 100);
        bouton->click();
        QVERIFY(f.graphe.mondeY[0].maxi < 5);
    }

    // The window after a silent period, into $TELMIRA_CAPTURES: the curve stops and starts
    // again, nothing joins the two sides of the gap.
    void captureSilence() {
        const QString sortie = qEnvironmentVariable("TELMIRA_CAPTURES");
        if (sortie.isEmpty()) QSKIP("TELMIRA_CAPTURES not set");
        Tappareil app;
        app.SymboleGrandeur = QStringLiteral("pH");
        app.UniteGrandeur.clear();
        app.NomAppareil = QStringLiteral("CONSORT C3010 (pH)");
        app.Precision = 3;
        TCinetiqueMain f;
        f.resize(1100, 640);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.graphe.NbreVoies = 1;
        f.acq().AppareilAcq[0] = &app;
        f.graphe.mondeX.Nom = QStringLiteral("t");
        f.graphe.mondeX.Unite = QStringLiteral("s");
        f.graphe.avecLigne = true;
        for (int i = 0; i < 60; ++i) {
            // A sample every 2 s. Samples 20 to 34, from 40 s to 68 s, are NaN.
            f.graphe.mondeX.valeur[std::size_t(i)] = 2.0 * i;
            // Silent from 40 s to 70 s: the samples of that time have no value.
            f.graphe.mondeY[0].valeur[std::size_t(i)] =
                i >= 20 && i < 35 ? NaN : 4 + 3 / (1 + std::exp(-(i - 30) / 6.0));
        }
        f.graphe.NbrePoints = 60;
        // The store is filled by hand, without the set-up that hides the newcomer's guide.
        f.findChild<QLabel*>(QStringLiteral("LabelGuide"))->hide();
        f.graphe.mondeX.SetMinMax(0, 120);
        f.graphe.mondeY[0].SetMinMax(3, 8);
        f.RedessineOscillo();
        // Gives the window time to repaint before the grab.
        QTest::qWait(100);
        QDir().mkpath(sortie);
        QVERIFY(f.grab().save(QDir(sortie).filePath(QStringLiteral("silence-trou.png"))));
        // The window no longer points at the local instrument when it is destroyed.
        f.acq().AppareilAcq[0] = nullptr;
    }

    // Four instruments acquiring, the right axis given to the third channel (Alt+3) and the
    // status bar saying so, into $TELMIRA_CAPTURES.
    void captureAxesVoies() {
        const QString sortie = qEnvironmentVariable("TELMIRA_CAPTURES");
        if (sortie.isEmpty()) QSKIP("TELMIRA_CAPTURES not set");
        // Two decimals followed by a carriage return.
        const auto texte = [](double x) { return QByteArray::number(x, 'f', 2) + "\r"; };
        InstrumentSimule ph(1, [&](int k, const QByteArray&) {
            return texte(4 + 3 / (1 + std::exp(-(k - 25) / 4.0)));
        });
        InstrumentSimule temperature(
            2, [&](int k, const QByteArray&) { return texte(20 + 0.15 * k); });
        InstrumentSimule conductivite(
            3, [&](int k, const QByteArray&) { return texte(1.2 + 0.8 * std::exp(-k / 15.0)); });
        InstrumentSimule oxygene(4,
                                 [&](int k, const QByteArray&) { return texte(8.4 - 0.05 * k); });
        auto a = appareilSurDemande(1, "M\r");
        auto b = appareilSurDemande(2, "M\r", QStringLiteral("T"));
        auto c = appareilSurDemande(3, "M\r", QStringLiteral("σ"));
        auto d = appareilSurDemande(4, "M\r", QStringLiteral("O2"));
        a->NomAppareil = QStringLiteral("CONSORT C3010 (pH)");
        b->NomAppareil = QStringLiteral("Hanna HI 9032 (T)");
        c->NomAppareil = QStringLiteral("CONSORT C3010 (mS)");
        c->UniteGrandeur = QStringLiteral("mS/cm");
        d->NomAppareil = QStringLiteral("WTW Oxi 597 (O2)");
        d->UniteGrandeur = QStringLiteral("mg/L");
        b->ValMaxi = 100;
        BancAcquisition<TCinetiqueMain> banc;
        TCinetiqueMain& f = *banc.fenetre;
        f.resize(1200, 700);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        banc.prepare({a.get(), b.get(), c.get(), d.get()}, maTemps);
        // Waits, up to 1000 ms of simulated time, until the fourth instrument has sent a value.
        QVERIFY(banc.tick(1000, [&] { return !estNaN(d->ValeurCourante); }));
        f.acq().Acquerir();
        QVERIFY(banc.attend([&] { return f.graphe.NbrePoints == 1; }));
        for (int n = 2; n <= 50; ++n)
            QVERIFY(banc.tick(1000, [&] { return f.graphe.NbrePoints == n; }));
        QTest::keyClick(&f, Qt::Key_A, Qt::AltModifier);
        // Alt+3 gives the right axis to the third channel, index 2.
        QTest::keyClick(&f, Qt::Key_3, Qt::AltModifier);
        QCOMPARE(f.graphe.VoieAxeDroit(), 2);
        const Trectangle& L = f.graphe.LimiteCourbe;
        // Six pixels right of the plot, halfway down, is over the right axis.
        QTest::mouseMove(f.Oscillo, QPoint(L.Right + 6, (L.Top + L.Bottom) / 2));
        QVERIFY(f.StatusSouris->text().startsWith(QStringLiteral("Axe de droite : voie 3, σ")));
        QTest::qWait(200);
        QDir().mkpath(sortie);
        QVERIFY(f.grab().save(QDir(sortie).filePath(QStringLiteral("axes-voies.png"))));
    }

    void pressePapiersAvecSelection() {
        TFiltreClavier filtre;
        qApp->installEventFilter(&filtre);
        TCinetiqueMain f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QLineEdit* e = f.DureeEdit;
        e->setFocus();
        QTRY_VERIFY(e->hasFocus());
        e->setText(QStringLiteral("mS/cm"));
        e->setSelection(0, 2);
        QTest::keyClick(e, Qt::Key_C, Qt::ControlModifier);
        // With a selection the standard shortcuts work. Selection (0,2) of "mS/cm" copies "mS",
        // (3,2) cuts "cm", and pasting "L" over "mS" leaves "L/".
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("mS"));
        QCOMPARE(e->text(), QStringLiteral("mS/cm"));
        e->setSelection(3, 2);
        QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(e->text(), QStringLiteral("mS/"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("cm"));
        QGuiApplication::clipboard()->setText(QStringLiteral("L"));
        e->setSelection(0, 2);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->text(), QStringLiteral("L/"));
        qApp->removeEventFilter(&filtre);
    }
};

QTEST_MAIN(TstFenetre)
#include "tst_fenetre.moc"
