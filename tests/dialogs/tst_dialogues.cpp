// The file box of the windowed program: the extension follows the filter chosen, Qt's texts
// are French and the standard editing keys work in it.
#include "../commun/bancfenetre.h"
#include "base/dialogues.h"
#include "burette/buretters232.h"
#include "dialogs/buretters232dlg.h"
#include "dialogs/cfgappdlg.h"
#include "dialogs/classedlg.h"
#include "dialogs/configdlg.h"
#include "dialogs/dialoguesqt.h"
#include "dialogs/filtreclavier.h"
#include "dialogs/pagedlg.h"
#include "dialogs/programmeanalysedlg.h"
#include "serial/apdcomport.h"
#include "serial/voiesserie.h"
#include "tests/commun/sansdroits.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

namespace {
// Screenshots go to $TELMIRA_CAPTURES when it is set.
void capture(QWidget* w, const QString& nom) {
    // An empty path turns screenshots off, so the tests that call this still check everything they
    // check without producing any file.
    const QString sortie = qEnvironmentVariable("TELMIRA_CAPTURES");
    // A null widget is skipped the same way.
    if (sortie.isEmpty() || !w) return;
    QDir().mkpath(sortie);
    // A QVERIFY inside a helper marks the test as failed but returns only from capture, so the
    // caller goes on with its own checks.
    QVERIFY(w->grab().save(QDir(sortie).filePath(nom)));
}
} // namespace

// Qt Test runs each private slot as a test case, and runs a slot ending in _data first to fill the
// rows for the slot of the same name.
class TstDialogues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a filter text with the suffix expected from it: the first pattern wins when
    // there are several, so "*.png *.jpg" gives "png", and a pure wildcard such as "*.*" or "*"
    // gives an empty suffix.
    void suffixe_data() {
        QTest::addColumn<QString>("filtre");
        QTest::addColumn<QString>("suffixe");
        QTest::newRow("csv") << "Tableur CSV (*.csv)"
                             << "csv";
        QTest::newRow("tm2") << "Configuration Telmira (*.tm2)"
                             << "tm2";
        QTest::newRow("motif seul") << "*.txt"
                                    << "txt";
        QTest::newRow("deux motifs") << "Images (*.png *.jpg)"
                                     << "png";
        QTest::newRow("tous") << "Tous (*.*)"
                              << "";
        QTest::newRow("étoile") << "Tous (*)"
                                << "";
    }
    void suffixe() {
        QFETCH(QString, filtre);
        QFETCH(QString, suffixe);
        // Each row of the table is one call to suffixeDuFiltre, compared as a whole string.
        QCOMPARE(suffixeDuFiltre(filtre), suffixe);
    }

    // filtre is how many Down presses move the type list from its first entry, so 2 reaches the
    // CSV entry; the last row shows that an extension the user typed is kept even when another
    // filter is chosen.
    void boiteEnregistrement_data() {
        QTest::addColumn<int>("filtre");
        QTest::addColumn<QString>("tape");
        QTest::addColumn<QString>("ecrit");
        QTest::newRow("Kalvento") << 0 << "essai"
                                  << "essai.kw3";
        QTest::newRow("Tableur ASCII") << 1 << "essai"
                                       << "essai.txt";
        QTest::newRow("Tableur CSV") << 2 << "essai"
                                     << "essai.csv";
        QTest::newRow("extension tapée") << 2 << "essai.kw3"
                                         << "essai.kw3";
    }
    void boiteEnregistrement() {
        QFETCH(int, filtre);
        QFETCH(QString, tape);
        QFETCH(QString, ecrit);
        // A temporary directory gives the box a starting folder that exists and is removed when
        // the test ends.
        QTemporaryDir dossier;
        const auto boites = creeDialoguesQt();
        bool vue = false;
        // choisitFichier blocks in the box's own event loop, so the user's actions are queued with
        // a zero timer that fires once that loop is running, and the box is found as the active
        // modal widget.
        QTimer::singleShot(0, this, [&] {
            auto* boite = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // When the active modal widget is not a QFileDialog, vue stays false and the check
            // after the call fails.
            if (!boite) return;
            // These object names are those of the widgets inside Qt's own, non-native file dialog.
            auto* types = boite->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* nom = boite->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (types && nom) {
                vue = true;
                // As the user does: a filter chosen in the list, then a name typed.
                types->setFocus();
                for (int k = 0; k < filtre; ++k)
                    QTest::keyClick(types, Qt::Key_Down);
                nom->setText(tape);
            }
            // The box is accepted even when its widgets were not found, so that choisitFichier
            // returns and the test can end.
            static_cast<QDialog*>(boite)->accept();
        });
        // The filter text alternates a label and a pattern, which gives the three entries whose
        // order the data rows count.
        const QString chemin = boites->choisitFichier(
            true, QStringLiteral("Sauvegarde données"),
            QStringLiteral(
                "Kalvento (*.kw3)|*.kw3|Tableur ASCII (*.txt)|*.txt|Tableur CSV (*.csv)|*.csv"),
            QStringLiteral("KW3"), dossier.filePath(QStringLiteral("donnees")));
        QVERIFY(vue);
        // Only the file name is compared, because the folder is a temporary one that changes on
        // each run.
        QCOMPARE(QFileInfo(chemin).fileName(), ecrit);
    }

    // Qt's own words are French whatever the system's language; Ctrl+A in the name box selects
    // the name instead of typing a Greek letter.
    void boiteEnFrancais() {
        // Without the translations the button texts would not be in French, and the checks on
        // "Annuler" and "Enregistrer" could not pass.
        QVERIFY(installeTraductionsQt());
        TFiltreClavier filtre;
        // The filter is installed on the whole application so that it sees key events before the
        // name box does.
        qApp->installEventFilter(&filtre);
        QTemporaryDir dossier;
        const auto boites = creeDialoguesQt();
        QStringList boutons;
        QString nomApresCtrlA, selection;
        QTimer::singleShot(0, this, [&] {
            auto* boite = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!boite) return;
            // Button texts are collected with '&' removed, because mnemonics put it inside labels
            // such as "&Enregistrer".
            if (auto* rangee = boite->findChild<QDialogButtonBox*>())
                for (QAbstractButton* b : rangee->buttons())
                    boutons << b->text().remove(QLatin1Char('&'));
            if (auto* nom = boite->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                nom->setText(QStringLiteral("mesures"));
                nom->setFocus();
                // After Ctrl+A the name must be unchanged and wholly selected, which is what the
                // two strings read next record.
                QTest::keyClick(nom, Qt::Key_A, Qt::ControlModifier);
                nomApresCtrlA = nom->text();
                selection = nom->selectedText();
            }
            // A fixed size gives the screenshot the same dimensions on every run.
            boite->resize(760, 460);
            capture(boite, QStringLiteral("dialogue-fichier.png"));
            // The box is rejected, so the path returned by choisitFichier is ignored.
            static_cast<QDialog*>(boite)->reject();
        });
        (void)boites->choisitFichier(
            true, QStringLiteral("Sauvegarde données"),
            QStringLiteral(
                "Kalvento (*.kw3)|*.kw3|Tableur ASCII (*.txt)|*.txt|Tableur CSV (*.csv)|*.csv"),
            QStringLiteral("KW3"), dossier.filePath(QStringLiteral("donnees")));
        // The filter is removed before the checks, since a failing check returns at once and later
        // tests must run without it.
        qApp->removeEventFilter(&filtre);
        // When a button is missing, the message lists every text that was found.
        QVERIFY2(boutons.contains(QStringLiteral("Annuler")), qPrintable(boutons.join(',')));
        QVERIFY2(boutons.contains(QStringLiteral("Enregistrer")), qPrintable(boutons.join(',')));
        QCOMPARE(nomApresCtrlA, QStringLiteral("mesures"));
        QCOMPARE(selection, QStringLiteral("mesures"));
    }

    // One word to give up a dialog: "Abandon" where the dialog has always said it, "Annuler"
    // everywhere else, never both in one dialog, whatever Qt's translations say.
    void unMotPourAbandonner() {
        // The translations are installed so that any Qt standard button would appear as "Annuler"
        // and be caught next to "Abandon".
        QVERIFY(installeTraductionsQt());
        // The channels are built with a callback that ignores its arguments.
        TVoiesSerie voies([](TApdComPort*, quint16) {});
        TburetteRS232 burette;
        TInfosPage infos;
        // The dialog is searched for every button it holds, including those inside button boxes,
        // with mnemonic '&' removed.
        const auto mots = [](const QDialog& d) {
            QStringList l;
            for (const QAbstractButton* b : d.findChildren<QAbstractButton*>())
                l << b->text().remove(QLatin1Char('&'));
            return l;
        };
        const auto verifie = [&](const QDialog& d, const QString& attendu) {
            const QStringList l = mots(d);
            QVERIFY2(l.contains(attendu), qPrintable(l.join(',')));
            // Either word alone passes; only both together in one dialog fail.
            QVERIFY2(!l.contains(QStringLiteral("Annuler")) ||
                         !l.contains(QStringLiteral("Abandon")),
                     qPrintable(l.join(',')));
            // "Cancel" would show a standard button left untranslated.
            QVERIFY2(!l.contains(QStringLiteral("Cancel")), qPrintable(l.join(',')));
        };
        // Each dialog is a temporary that is built and checked without being shown.
        verifie(TConfigDlg(voies), QStringLiteral("Abandon"));
        verifie(TBuretteRS232Dlg(burette, nullptr), QStringLiteral("Abandon"));
        verifie(TCfgAppDlg(voies), QStringLiteral("Annuler"));
        verifie(TPageDlg(infos), QStringLiteral("Annuler"));
        verifie(TClasseDlg(TReglagesClasse{}), QStringLiteral("Annuler"));
        verifie(TProgrammeAnalyseDlg({}, TChoixAnalyse{}), QStringLiteral("Annuler"));
    }

    // The main window of a user who may not open the instrument's port (a pseudo-terminal left
    // to root, the window built by a child process become "nobody"): the channel named with the
    // reason in red and, over the window, the box "Pilotage" shows with the same text.
    void capturePortRefuse() {
        // The only output of this test is the image, so it is skipped when no folder is given.
        const QString sortie = qEnvironmentVariable("TELMIRA_CAPTURES");
        if (sortie.isEmpty()) QSKIP("TELMIRA_CAPTURES not set");
        // The simulated instrument gives the same reply to every request.
        InstrumentSimule ph(1, [](int, const QByteArray&) { return QByteArray("7.00\r"); });
        // Mode 0600 leaves the terminal to its owner alone, so opening it as another user is
        // refused.
        QVERIFY(::chmod(ph.terminal.slave().toLocal8Bit().constData(), 0600) == 0);
        // The window is built inside banc::sansDroits, and only a string comes back from it, so
        // the picture travels as base64 PNG; a string starting with "?" carries the unexpected
        // port error instead.
        const QString base64 = banc::sansDroits([] {
            auto app = appareilSurDemande(1, "M\r");
            app->NomAppareil = QStringLiteral("CONSORT C3010 (pH)");
            BancAcquisition<TCinetiqueMain> banc;
            TCinetiqueMain& f = *banc.fenetre;
            f.resize(1100, 640);
            f.show();
            banc.prepare({app.get()}, maTemps);
            const QString texte = f.acq().erreurPort(0);
            // When the expected refusal is not in the text, that text is sent back in place of the
            // image, and loadFromData fails with it in the message.
            if (!texte.contains(QStringLiteral("accès refusé"))) return QStringLiteral("?") + texte;
            // The waits let the window, and then the box, paint before they are grabbed.
            QTest::qWait(300);
            QImage image = f.grab().toImage();
            QMessageBox boite(QMessageBox::Warning, QStringLiteral("Acquisition Telmira"), texte,
                              QMessageBox::Ok, &f);
            boite.show();
            QTest::qWait(100);
            const QImage b = boite.grab().toImage();
            // The box as the window manager would place it, with a frame of its own.
            const QRect r(
                QPoint((image.width() - b.width()) / 2, (image.height() - b.height()) / 3),
                b.size());
            QPainter p(&image);
            // The frame reaches 2 pixels past the box on the sides and at the bottom, and 26
            // pixels above it for a title bar.
            p.fillRect(r.adjusted(-2, -26, 2, 2), QColor(70, 80, 100));
            p.setPen(Qt::white);
            // The title is drawn 8 pixels in from the frame's left edge, with its baseline 16
            // pixels below the top of the bar.
            p.drawText(r.adjusted(8, -24, 0, 0).topLeft() + QPoint(0, 16),
                       QStringLiteral("Acquisition Telmira"));
            p.drawImage(r.topLeft(), b);
            p.end();
            QByteArray png;
            // The PNG is written to memory, because only the string leaves the lambda.
            QBuffer tampon(&png);
            tampon.open(QIODevice::WriteOnly);
            image.save(&tampon, "PNG");
            return QString::fromLatin1(png.toBase64());
        });
        QImage image;
        // On failure, the message shows the first 300 characters of what came back.
        QVERIFY2(image.loadFromData(QByteArray::fromBase64(base64.toLatin1()), "PNG"),
                 qPrintable(base64.left(300)));
        QDir().mkpath(sortie);
        QVERIFY(image.save(QDir(sortie).filePath(QStringLiteral("port-refuse.png"))));
    }
};

QTEST_MAIN(TstDialogues)
#include "tst_dialogues.moc"
