// The file box of the windowed program: the extension follows the filter chosen, Qt's texts
// are French and the standard editing keys work in it.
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
#include "tests/commun/terminalsimule.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

namespace {
// Screenshots go to $TELMIRA_CAPTURES when it is set.
void capture(QWidget* w, const QString& nom) {
    const QString sortie = qEnvironmentVariable("TELMIRA_CAPTURES");
    if (sortie.isEmpty() || !w) return;
    QDir().mkpath(sortie);
    QVERIFY(w->grab().save(QDir(sortie).filePath(nom)));
}
} // namespace

class TstDialogues : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
        QCOMPARE(suffixeDuFiltre(filtre), suffixe);
    }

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
        QTemporaryDir dossier;
        const auto boites = creeDialoguesQt();
        bool vue = false;
        QTimer::singleShot(0, this, [&] {
            auto* boite = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!boite) return;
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
            static_cast<QDialog*>(boite)->accept();
        });
        const QString chemin = boites->choisitFichier(
            true, QStringLiteral("Sauvegarde données"),
            QStringLiteral(
                "Kalvento (*.kw3)|*.kw3|Tableur ASCII (*.txt)|*.txt|Tableur CSV (*.csv)|*.csv"),
            QStringLiteral("KW3"), dossier.filePath(QStringLiteral("donnees")));
        QVERIFY(vue);
        QCOMPARE(QFileInfo(chemin).fileName(), ecrit);
    }

    // Qt's own words are French whatever the system's language; Ctrl+A in the name box selects
    // the name instead of typing a Greek letter.
    void boiteEnFrancais() {
        QVERIFY(installeTraductionsQt());
        TFiltreClavier filtre;
        qApp->installEventFilter(&filtre);
        QTemporaryDir dossier;
        const auto boites = creeDialoguesQt();
        QStringList boutons;
        QString nomApresCtrlA, selection;
        QTimer::singleShot(0, this, [&] {
            auto* boite = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!boite) return;
            if (auto* rangee = boite->findChild<QDialogButtonBox*>())
                for (QAbstractButton* b : rangee->buttons())
                    boutons << b->text().remove(QLatin1Char('&'));
            if (auto* nom = boite->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                nom->setText(QStringLiteral("mesures"));
                nom->setFocus();
                QTest::keyClick(nom, Qt::Key_A, Qt::ControlModifier);
                nomApresCtrlA = nom->text();
                selection = nom->selectedText();
            }
            boite->resize(760, 460);
            capture(boite, QStringLiteral("dialogue-fichier.png"));
            static_cast<QDialog*>(boite)->reject();
        });
        (void)boites->choisitFichier(
            true, QStringLiteral("Sauvegarde données"),
            QStringLiteral(
                "Kalvento (*.kw3)|*.kw3|Tableur ASCII (*.txt)|*.txt|Tableur CSV (*.csv)|*.csv"),
            QStringLiteral("KW3"), dossier.filePath(QStringLiteral("donnees")));
        qApp->removeEventFilter(&filtre);
        QVERIFY2(boutons.contains(QStringLiteral("Annuler")), qPrintable(boutons.join(',')));
        QVERIFY2(boutons.contains(QStringLiteral("Enregistrer")), qPrintable(boutons.join(',')));
        QCOMPARE(nomApresCtrlA, QStringLiteral("mesures"));
        QCOMPARE(selection, QStringLiteral("mesures"));
    }

    // One word to give up a dialog: "Abandon" where the dialog has always said it, "Annuler"
    // everywhere else, never both in one dialog, whatever Qt's translations say.
    void unMotPourAbandonner() {
        QVERIFY(installeTraductionsQt());
        TVoiesSerie voies([](TApdComPort*, quint16) {});
        TburetteRS232 burette;
        TInfosPage infos;
        const auto mots = [](const QDialog& d) {
            QStringList l;
            for (const QAbstractButton* b : d.findChildren<QAbstractButton*>())
                l << b->text().remove(QLatin1Char('&'));
            return l;
        };
        const auto verifie = [&](const QDialog& d, const QString& attendu) {
            const QStringList l = mots(d);
            QVERIFY2(l.contains(attendu), qPrintable(l.join(',')));
            QVERIFY2(!l.contains(QStringLiteral("Annuler")) ||
                         !l.contains(QStringLiteral("Abandon")),
                     qPrintable(l.join(',')));
            QVERIFY2(!l.contains(QStringLiteral("Cancel")), qPrintable(l.join(',')));
        };
        verifie(TConfigDlg(voies), QStringLiteral("Abandon"));
        verifie(TBuretteRS232Dlg(burette, nullptr), QStringLiteral("Abandon"));
        verifie(TCfgAppDlg(voies), QStringLiteral("Annuler"));
        verifie(TPageDlg(infos), QStringLiteral("Annuler"));
        verifie(TClasseDlg(TReglagesClasse{}), QStringLiteral("Annuler"));
        verifie(TProgrammeAnalyseDlg({}, TChoixAnalyse{}), QStringLiteral("Annuler"));
    }

    // The box a refused port shows (as "Pilotage" does), its text made by opening a port the
    // user may not open: a pseudo-terminal left to root, opened as "nobody".
    void capturePortRefuse() {
        if (qEnvironmentVariableIsEmpty("TELMIRA_CAPTURES")) QSKIP("TELMIRA_CAPTURES not set");
        TerminalSimule t;
        QVERIFY(::chmod(t.slave().toLocal8Bit().constData(), 0600) == 0);
        qputenv("TELMIRA_COM1", t.slave().toLocal8Bit());
        const QString texte = banc::sansDroits([] {
            TApdComPort port(1);
            try {
                port.setOpen(true);
            } catch (const EAPDException& e) {
                return e.texte();
            }
            return QString();
        });
        QVERIFY(texte.contains(QStringLiteral("accès refusé")));
        QMessageBox boite(QMessageBox::Warning, QStringLiteral("Acquisition Telmira"), texte);
        boite.show();
        QVERIFY(QTest::qWaitForWindowExposed(&boite));
        capture(&boite, QStringLiteral("port-refuse.png"));
    }
};

QTEST_MAIN(TstDialogues)
#include "tst_dialogues.moc"
