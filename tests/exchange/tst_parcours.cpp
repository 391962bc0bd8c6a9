// A user's whole session through the window's own controls: two catalogue instruments added
// on played ports, a short time-base recording, the samples saved as kw3, txt and csv, then
// the window closed without being asked about unsaved data.
#include "../commun/bancfenetre.h"

#include "base/utilitaires.h"
#include "dialogs/choixappdlg.h"
#include "instruments/listeappareil.h"
#include "instruments/reponsetype.h"
#include "serial/voiesserie.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <cmath>

namespace {
// These names must match catalogue entries exactly, since they are looked up by ChercheAppareil
// and chosen in the list with findText.
const QString polystat = QStringLiteral("Bain Polystat (Bioblock)");
const QString bausch = QStringLiteral("BAUSCH Spectronic 501/601");

// Every port's variable names a path that does not exist, so no port is left pointing at a
// terminal from an earlier run.
void aucunPort() {
    for (int n = 1; n <= TVoiesSerie::nbrePorts; ++n)
        qputenv(QStringLiteral("TELMIRA_COM%1").arg(n).toLatin1(), "/nonexistent/telmira");
}

// A catalogue instrument on port `com`: each request ended by CR gets the answer its
// description expects, carrying `valeur`.
class Joue {
public:
    // Points port com's variable at the simulated terminal's slave side, then answers requests as
    // they arrive.
    Joue(int com, const Tappareil* app) : app_(app) {
        qputenv(QStringLiteral("TELMIRA_COM%1").arg(com).toLatin1(),
                terminal.slave().toLocal8Bit());
        terminal.setRepondeur([this](const QByteArray& recu) {
            QByteArray sortie;
            attente_ += recu;
            qsizetype fin;
            // A CR ends a request; bytes after the last CR wait in attente_: receiving "AB" then
            // "C\rD" gives one answer and keeps "D".
            while ((fin = attente_.indexOf('\r')) >= 0) {
                attente_.remove(0, fin + 1);
                ++demandes;
                // The answer is built from valeur when its request completes, so changing valeur
                // affects only later answers.
                sortie += ReponseType(*app_, valeur);
            }
            return sortie;
        });
    }

    TerminalSimule terminal;
    double valeur = 0;
    int demandes = 0;

private:
    const Tappareil* app_;
    QByteArray attente_;
};

// Returns null for a name not in the catalogue, which parcours checks before use.
Tappareil* appareil(const QString& nom) {
    return moduleAppareils().ChercheAppareil(nom);
}

// As the user does: the quantity, the instrument in the list, then "Ajouter".
void ajoute(TChoixAppDlg& d, const QString& nom) {
    const Tappareil* A = appareil(nom);
    // The quantity is chosen before the instrument, as the user would; its button is matched
    // ignoring case.
    for (QAbstractButton* b : d.GrandeurGroupe->buttons())
        if (b->text().compare(A->nomGrandeur, Qt::CaseInsensitive) == 0) b->click();
    d.ListeAppareilCombo->setCurrentIndex(d.ListeAppareilCombo->findText(nom));
    d.AddBtn->click();
}

void cliquePort(TChoixAppDlg& d, int page, int com) {
    // Only a QButtonGroup owned directly by the page's widget is searched; without one, no port is
    // clicked.
    const auto* g = d.Coms[page]->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly);
    if (!g) return;
    for (QAbstractButton* b : g->buttons())
        if (b->text() == QStringLiteral("COM%1").arg(com)) b->click();
}

QByteArray lit(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lines without their ends; a line lacking the CR of a CR LF end is marked.
QList<QByteArray> lignes(const QByteArray& octets, bool crlf) {
    QList<QByteArray> l = octets.split('\n');
    // Removes the empty item left by the final line end.
    if (!l.isEmpty() && l.back().isEmpty()) l.removeLast();
    if (crlf)
        for (QByteArray& x : l) {
            // The chop takes off the CR when present; a line without one keeps a marker instead,
            // so it can never match the expected header.
            if (!x.endsWith('\r')) x += "<sans CR>";
            x.chop(1);
        }
    return l;
}

QByteArray programme() {
    // The kw3 header records the running program's path, in native separators and UTF-8.
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toUtf8();
}

// Half a unit of the last digit kept by `chiffres` significant digits, a hair more.
double tolerance(double v, int chiffres) {
    if (v == 0) return 1e-12;
    // Example: v = 20.875, 3 digits: floor(log10) is 1, so 10^(1 − 3 + 1) = 0.1 and the tolerance
    // is 0.051; the 0.51 rather than 0.5 leaves room for binary rounding.
    return 0.51 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - chiffres + 1);
}

// The numbers of a sample line; NaN for a field that is not one.
QList<double> nombres(const QByteArray& ligne, char separateur, QChar virgule) {
    QList<double> l;
    for (QByteArray champ : ligne.split(separateur)) {
        champ.replace(virgule.toLatin1(), '.');
        bool ok = false;
        const double x = champ.toDouble(&ok);
        l << (ok ? x : std::nan(""));
    }
    return l;
}
} // namespace

class TstParcours : public QObject {
    Q_OBJECT
    QTemporaryDir reglages_;

private Q_SLOTS:
    void initTestCase() {
        reglagesPrives(reglages_);
        aucunPort();
    }
    void init() {
        // A fresh module, loaded from an ini file that does not exist, is installed before each
        // data row, so instrument state set by one run (port status, current value) does not carry
        // into the next.
        auto module =
            std::make_unique<TModuleAppareils>(reglages_.filePath(QStringLiteral("absent.ini")));
        QVERIFY(module->ChargeAppareils());
        installeModuleAppareils(std::move(module));
    }
    void cleanup() {
        // parcours changes the default locale; restoring C keeps later tests and rows independent
        // of it.
        QLocale::setDefault(QLocale::c());
        aucunPort();
    }

    void parcours_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("point") << QLocale::c();
        QTest::newRow("virgule") << QLocale(QLocale::French);
    }
    void parcours() {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        // separateurDecimal follows the default locale set just above.
        const QChar virgule = separateurDecimal();
        QCOMPARE(virgule, locale == QLocale::c() ? QChar('.') : QChar(','));

        Tappareil* bain = appareil(polystat);
        Tappareil* spectro = appareil(bausch);
        QVERIFY(bain && spectro);
        // COM3 and COM5 must match the ports clicked in the dialog below: page 0 (the bath) on 3,
        // page 1 (the spectrophotometer) on 5.
        Joue T(3, bain);
        Joue A(5, spectro);
        BancAcquisition<TCinetiqueMain> banc;
        TCinetiqueMain& f = *banc.fenetre;
        f.show();
        QVERIFY(f.isVisible());
        QCOMPARE(f.acq().EtatAcq, eaNone);

        // The dialog is modal: the user's gestures are queued to run inside its loop.
        bool vu = false;
        // Queued before the click, it runs inside the modal dialog's own event loop; if the dialog
        // is not showing it returns early, vu stays false and the check after the click fails.
        QTimer::singleShot(0, &f, [&f, &vu] {
            TChoixAppDlg* d = f.ChoixAppDlg_;
            if (!d || !d->isVisible()) return;
            vu = true;
            ajoute(*d, polystat);
            ajoute(*d, bausch);
            cliquePort(*d, 0, 3);
            cliquePort(*d, 1, 5);
            d->OKBtn->click();
        });
        QCOMPARE(f.AjouterBtn->text(), QStringLiteral("Ajouter appareil "));
        f.AjouterBtn->click();
        QVERIFY(vu);
        QCOMPARE(f.graphe.NbreVoies, 2);
        QCOMPARE(f.acq().AppareilAcq[0], bain);
        QCOMPARE(f.acq().AppareilAcq[1], spectro);
        QCOMPARE(f.acq().EtatAcq, eaAttente);
        QVERIFY(bain->VoieSerieOK && spectro->VoieSerieOK);
        // Every connection from the acquisition timer to the acquisition object is cut, so the
        // timer's own firing drives none of the steps below.
        QObject::disconnect(&f.acq().Timer, nullptr, &f.acq(), nullptr);

        // Waiting: the values show before anything is recorded.
        T.valeur = 19.5;
        A.valeur = 0.1;
        QVERIFY(banc.tick(
            2000, [&] { return bain->ValeurCourante == 19.5 && spectro->ValeurCourante == 0.1; }));
        // Values are read while waiting, yet no point is stored until recording starts.
        QCOMPARE(f.graphe.NbrePoints, 0);

        // Values needing rounding to the instruments' precision (3 and 4 digits).
        const QList<double> temperatures = {20.25, 20.5, 20.875, 21.125};
        const QList<double> absorbances = {0.12345, 0.25, 0.375, 1.23456};
        const int n = int(temperatures.size());
        T.valeur = temperatures[0];
        A.valeur = absorbances[0];
        QCOMPARE(f.EnregistreBtn->text(), QStringLiteral("Acquérir"));
        f.EnregistreBtn->click();
        QCOMPARE(f.acq().EtatAcq, eaEnCours);
        // The first point comes from starting the recording; each later one needs the new played
        // values to be read.
        QVERIFY(banc.attend([&] { return f.graphe.NbrePoints == 1; }));
        for (int i = 1; i < n; ++i) {
            T.valeur = temperatures[i];
            A.valeur = absorbances[i];
            QVERIFY(banc.tick(2000, [&] { return f.graphe.NbrePoints == i + 1; }));
        }
        QVERIFY(!f.acq().dataSaved);
        f.StopBtn->click();
        QCOMPARE(f.acq().EtatAcq, eaTerminee);
        QCOMPARE(f.graphe.NbrePoints, n);
        // The time step; row i's abscissa must equal i × pas exactly.
        const double pas = f.acq().DeltatMesure;

        QTemporaryDir dossier;
        struct Format {
            QString nom;
            bool kw3;
            bool crlf;
        };
        for (const Format& F : {Format{QStringLiteral("parcours.kw3"), true, true},
                                Format{QStringLiteral("parcours.txt"), false, true},
                                Format{QStringLiteral("parcours.csv"), false, false}}) {
            const QString chemin = dossier.filePath(F.nom);
            // Reset before each save, so every format must set it again.
            f.acq().dataSaved = false;
            banc.dialogues_->vus.clear();
            // vus is emptied and fichiers given this format's path, so only this save's dialog is
            // checked and the file lands in the temporary folder.
            banc.dialogues_->fichiers = {chemin};
            // Emitted as opening the menu would, before the entry's enabled state is read.
            Q_EMIT f.MenuFichier->aboutToShow();
            QAction* entree = nullptr;
            for (QAction* a : f.MenuFichier->actions())
                if (a->text() == QStringLiteral("Enregistre nouveau fichier")) entree = a;
            QVERIFY(entree);
            QVERIFY2(entree->isEnabled(), qPrintable(F.nom));
            entree->trigger();
            QCOMPARE(banc.dialogues_->vus, QStringList{QStringLiteral("Sauvegarde données")});
            QVERIFY2(f.acq().dataSaved, qPrintable(F.nom));

            const QByteArray contenu = lit(chemin);
            // A CR LF file has as many CR as LF; csv must hold no CR at all.
            QCOMPARE(contenu.count('\r'), F.crlf ? contenu.count('\n') : 0);
            const QList<QByteArray> l = lignes(contenu, F.crlf);
            QList<QByteArray> entete;
            if (F.kw3)
                entete = {"MORVALDE KALVENTO WINDOWS 1.0",
                          "\xA3"
                          "3 NOM VAR",
                          "t",
                          "T",
                          "A",
                          "\xA3"
                          "3 UNITE VAR",
                          "s",
                          "\xB0"
                          "C",
                          "",
                          "\xA3"
                          "1 GRANDEURS",
                          "'",
                          "\xA3"
                          "1 ACQUISITION",
                          programme(),
                          "\xA3"
                          "1 PAGE COMMENT"};
            else
                entete = {"t\tT\tA", "s\t\xB0"
                                     "C\t"};
            // Compared byte for byte; the kw3 unit block has an empty line for the absorbance,
            // which has no unit.
            QCOMPARE(l.mid(0, entete.size()), entete);
            qsizetype premier = entete.size();
            // kw3 adds a title line and a value-block line whose number is the row count, here n =
            // 4.
            if (F.kw3) {
                // The manual clock's day, in the user's short date form.
                const QByteArray jour =
                    QLocale()
                        .toString(QDate(1899, 12, 30).addDays(46000), QLocale::ShortFormat)
                        .toLatin1();
                QVERIFY2(l.value(premier).startsWith("Cin\xE9tique" + jour + ' ') &&
                             l.value(premier).contains("10:00:"),
                         l.value(premier).constData());
                QCOMPARE(l.value(premier + 1), QByteArray("&4 VALEUR VAR"));
                premier += 2;
            }
            // Exactly n sample rows follow the header, with nothing after them.
            QCOMPARE(l.size(), premier + n);

            // kw3 numbers carry the user's separator at the instruments' precision; tables
            // carry "." and seven digits.
            const char champ = F.kw3 ? ' ' : '\t';
            const QChar sep = F.kw3 ? virgule : QChar('.');
            for (int i = 0; i < n; ++i) {
                const QByteArray ligne = l.value(premier + i);
                // When '.' is the decimal separator, a comma anywhere in the row is a fault.
                if (!F.kw3 || sep == '.') QVERIFY2(!ligne.contains(','), ligne.constData());
                const QList<double> x = nombres(ligne, champ, sep);
                QCOMPARE(x.size(), 3);
                QCOMPARE(x[0], i * pas);
                // The played values went through the instrument's answer and decoding.
                QVERIFY2(std::fabs(x[1] - temperatures[i]) <= tolerance(temperatures[i], 3),
                         ligne.constData());
                QVERIFY2(std::fabs(x[2] - absorbances[i]) <= tolerance(absorbances[i], 4),
                         ligne.constData());
                // The file holds what the store holds, to the precision written.
                QVERIFY2(std::fabs(x[1] - f.graphe.mondeY[0].valeur[i]) <=
                             tolerance(x[1], F.kw3 ? bain->Precision : 7),
                         ligne.constData());
                QVERIFY2(std::fabs(x[2] - f.graphe.mondeY[1].valeur[i]) <=
                             tolerance(x[2], F.kw3 ? spectro->Precision : 7),
                         ligne.constData());
            }
        }

        // Saved: closing asks nothing.
        banc.dialogues_->vus.clear();
        // close succeeds without asking, since the last save left dataSaved true.
        QVERIFY(f.close());
        QVERIFY(!banc.dialogues_->vus.contains(QStringLiteral("Données non sauvées, quitter ?")));
        QVERIFY(!f.isVisible());
    }
};

QTEST_MAIN(TstParcours)
#include "tst_parcours.moc"
