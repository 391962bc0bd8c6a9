// Recording of samples and the acquisition commands, against an instrument on a
// pseudo-terminal.
#include "../commun/bancfenetre.h"

#include "base/horloge.h"
#include "base/utilitaires.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

namespace {
// Two decimals, so the k-th answer of the instrument below reads "0.10", "0.20", … and the grid
// shows them as sent.
QByteArray nombre(double x) {
    return QByteArray::number(x, 'f', 2);
}
} // namespace

// Each private slot is one case, run in declaration order under the private settings set up once.
class TstEnregistrement : public QObject {
    Q_OBJECT
    QTemporaryDir reglages_;

    // One instrument answering k / 10 to its k-th request, on COM1, read by the main window or
    // by the engine alone.
    template <class T = TCinetiqueMain> struct Montage {
        // The k-th request gets k/10, counting from 1, so the first answer is "0.10".
        InstrumentSimule instrument{
            1, [](int k, const QByteArray&) { return nombre(k / 10.0) + "\r"; }};
        std::unique_ptr<Tappareil> a = appareilSurDemande(1, "A\r");
        // T is the main window by default, or the engine alone in secoursSuitLesEchantillons.
        BancAcquisition<T> banc;
        // Bound from banc, which must stay declared before it: members are built in declaration
        // order.
        T& f = *banc.fenetre;

        // Binds the single instrument and sets the mode in one step.
        explicit Montage(TModeAcq mode) { banc.prepare({a.get()}, mode); }
        // One polling cycle, answered.
        bool lecture() {
            // The target is taken before the tick, so the wait is for the next request and its
            // answer, not one already seen.
            const int k = instrument.demandes + 1;
            return banc.tick(1000, [&] { return instrument.demandes == k && banc.a().Reponse; });
        }
    };

private Q_SLOTS:
    void initTestCase() { reglagesPrives(reglages_); }

    // On demand: each "Acquérir" records the current values at abscissa 0, 1, 2 ...
    void surDemande() {
        // The template argument is deduced from its default, the main window.
        Montage m(maIncrement);
        TCinetiqueMain& f = m.f;
        QCOMPARE(f.acq().EtatAcq, eaIncrement);
        QCOMPARE(f.graphe.mondeX.Nom, QStringLiteral("num"));
        for (int i = 0; i < 5; ++i) {
            // Sample i is at abscissa i. It holds the answer to request i + 1, which is (i +
            // 1)/10.
            QVERIFY(m.lecture());
            f.EnregistreBtnClick();
            QCOMPARE(f.graphe.NbrePoints, i + 1);
            QCOMPARE(f.graphe.mondeX.valeur[i], double(i));
            QCOMPARE(f.graphe.mondeY[0].valeur[i], (i + 1) / 10.0);
            QCOMPARE(f.PanelDuree->text(), QString::number(i + 1));
        }
        QVERIFY(f.UndoBtn->isEnabled());
        QVERIFY(f.ResetBtn->isEnabled());
        QVERIFY(f.EnregistreNouveauFichierItem->isEnabled());
        // The instrument sends "0.50": the grid keeps its decimals.
        QCOMPARE(cellule(f, 6, 1), QStringLiteral("0.50"));

        // Undo frees sample 4 and empties its row; row 5, sample 3, still reads "0.40".
        f.UndoBtnClick();
        QCOMPARE(f.graphe.NbrePoints, 4);
        QCOMPARE(cellule(f, 6, 0), QString());
        QCOMPARE(cellule(f, 6, 1), QString());
        QCOMPARE(cellule(f, 5, 1), QStringLiteral("0.40"));
        // The next sample takes the freed place.
        QVERIFY(m.lecture());
        f.EnregistreBtnClick();
        QCOMPARE(f.graphe.NbrePoints, 5);
        QCOMPARE(f.graphe.mondeY[0].valeur[4], 0.6);

        // RàZ from three samples on asks first.
        m.banc.dialogues_->reponses = {false};
        f.ResetBtnClick();
        QCOMPARE(f.graphe.NbrePoints, 5);
        QCOMPARE(m.banc.dialogues_->vus.last(),
                 QStringLiteral("Suppression de toutes les données"));
        m.banc.dialogues_->reponses = {true};
        f.ResetBtnClick();
        QCOMPARE(f.graphe.NbrePoints, 0);
        QCOMPARE(f.acq().EtatAcq, eaIncrement);
        QCOMPARE(cellule(f, 2, 1), QString());
        QCOMPARE(f.Grid->model()->rowCount(), 16);

        // Two samples go without a question.
        f.EnregistreBtnClick();
        f.EnregistreBtnClick();
        const qsizetype questions = m.banc.dialogues_->vus.size();
        f.ResetBtnClick();
        QCOMPARE(f.graphe.NbrePoints, 0);
        QCOMPARE(m.banc.dialogues_->vus.size(), questions);
    }

    // The space bar acts as "Acquérir", except in an edit box.
    void barreEspace() {
        Montage m(maIncrement);
        TCinetiqueMain& f = m.f;
        QVERIFY(m.lecture());
        f.show();
        // The window must be active for the key click to reach the focused button.
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.EnregistreBtn->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(f.graphe.NbrePoints, 1);
        f.DureeEdit->setFocus();
        // In the duration box the space is text, so no sample is added.
        QTest::keyClick(f.DureeEdit, Qt::Key_Space);
        QCOMPARE(f.graphe.NbrePoints, 1);
    }

    void repere() {
        Montage m(maIncrement);
        // 2.5 s pass before the marker is placed, so its value is at least 2.5.
        m.banc.horloge_->avance(2500);
        m.banc.dialogues_->saisies = {QStringLiteral("ajout de base")};
        m.f.ToolButton3Click();
        QCOMPARE(m.f.graphe.ListeRepere.size(), 1);
        QCOMPARE(m.f.graphe.ListeRepere[0].Text, QStringLiteral("ajout de base"));
        QVERIFY(m.f.graphe.ListeRepere[0].Valeur >= 2.5);
        // No text is queued for this dialog, so the entry comes back empty. A marker with an empty
        // text is still added.
        m.f.ToolButton3Click(); // cancelled: an empty text
        QCOMPARE(m.f.graphe.ListeRepere[1].Text, QString());
    }

    // Columns: the keyboard entry, queued confirmations, the one expected question, whether a
    // sample is kept, and the abscissa limits afterwards.
    void clavier_data() {
        QTest::addColumn<QString>("saisie");
        QTest::addColumn<QList<bool>>("reponses");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("enregistre");
        QTest::addColumn<double>("mini");
        QTest::addColumn<double>("maxi");
        QTest::newRow("virgule") << "2,5" << QList<bool>{} << QString() << true << 0.0 << 10.0;
        QTest::newRow("point") << "2.5" << QList<bool>{} << QString() << true << 0.0 << 10.0;
        QTest::newRow("mal écrit")
            << "2,5,1" << QList<bool>{} << "Nombre mal écrit" << false << 0.0 << 10.0;
        // A confirmed value moves the limit past itself by a tenth of the 0..10 span: 12 gives a
        // maximum of 13, and -3 gives a minimum of -4.
        QTest::newRow("au-dessus oui") << "12" << QList<bool>{true}
                                       << "12 > maxi=10\r\nVous confirmez ?" << true << 0.0 << 13.0;
        QTest::newRow("au-dessus non")
            << "12" << QList<bool>{false} << "12 > maxi=10\r\nVous confirmez ?" << false << 0.0
            << 10.0;
        QTest::newRow("au-dessous oui")
            << "-3" << QList<bool>{true} << "-3 < mini=0\r\nVous confirmez ?" << true << -4.0
            << 10.0;
    }
    // The keyboard gives the abscissa, the instrument the ordinate.
    void clavier() {
        QFETCH(QString, saisie);
        QFETCH(QList<bool>, reponses);
        QFETCH(QString, question);
        QFETCH(bool, enregistre);
        InstrumentSimule un(1, [](int, const QByteArray&) { return QByteArray("6.5\r"); });
        auto a = appareilSurDemande(1, "A\r");
        BancAcquisition<TCinetiqueMain> banc;
        TCinetiqueMain& f = *banc.fenetre;
        // As the mode dialog leaves it.
        f.graphe.mondeX.Nom = QStringLiteral("V");
        f.graphe.mondeX.Unite = QStringLiteral("mL");
        f.graphe.mondeX.SetMinMax(0, 10);
        banc.prepare({a.get()}, maClavier);
        QCOMPARE(f.acq().EtatAcq, eaClavier);
        QCOMPARE(f.graphe.mondeX.mini, 0.0);
        QCOMPARE(f.graphe.mondeX.maxi, 10.0);
        QCOMPARE(f.ClavierGB->title(), QStringLiteral("Clavier=V/mL"));
        QVERIFY(!f.ClavierGB->isHidden());
        // The ordinate comes from the instrument. Its value must be read before the keyboard entry
        // is validated.
        QVERIFY(banc.tick(1000, [&] { return a->ValeurCourante == 6.5; }));

        banc.dialogues_->reponses = reponses;
        f.ClavierEdit->setText(saisie);
        f.ValideClavierBtnClick();
        // Either no dialog at all, or exactly the expected one.
        if (question.isEmpty())
            QVERIFY(banc.dialogues_->vus.isEmpty());
        else
            QCOMPARE(banc.dialogues_->vus, QStringList{question});
        QCOMPARE(f.graphe.NbrePoints, enregistre ? 1 : 0);
        QTEST(f.graphe.mondeX.mini, "mini");
        QTEST(f.graphe.mondeX.maxi, "maxi");
        if (enregistre) {
            // The abscissa is the entry as LitNombre reads it, with a comma or a point.
            QCOMPARE(f.graphe.mondeX.valeur[0], LitNombre(saisie));
            QCOMPARE(f.graphe.mondeY[0].valeur[0], 6.5);
            // A kept entry clears the box; a refused one stays for correction.
            QCOMPARE(f.ClavierEdit->text(), QString());
            QVERIFY(f.UndoBtn->isEnabled());
        } else {
            QCOMPARE(f.ClavierEdit->text(), saisie);
        }
    }

    // A channel that stops answering is greyed with its last value's time, and comes back in
    // its colour with its next value.
    void voieMuetteGrisee() {
        InstrumentSimule un(1, [](int, const QByteArray&) { return QByteArray("6.5\r"); });
        auto a = appareilSurDemande(1, "A\r");
        BancAcquisition<TCinetiqueMain> banc;
        TCinetiqueMain& f = *banc.fenetre;
        banc.prepare({a.get()}, maTemps);
        QVERIFY(banc.tick(1000, [&] { return a->ValeurCourante == 6.5; }));
        QLabel* panneau = f.labels[0];
        // The QTRY_ macros keep processing events until the label catches up with the value or
        // time runs out.
        QTRY_COMPARE(panneau->text(), QStringLiteral("pH=6.5 "));
        // Kept to check that the original colour comes back.
        const QColor couleur = panneau->palette().color(QPalette::WindowText);
        un.muet = true;
        QVERIFY(banc.tick(1000, [&] { return f.acq().muette(0); }));
        // A silent channel keeps its last value and gets a second line with the time of that
        // value.
        QTRY_VERIFY2(
            panneau->text().startsWith(QStringLiteral("pH=6.5 \nmuet, dernière valeur à ")),
            qPrintable(panneau->text()));
        QCOMPARE(panneau->palette().color(QPalette::WindowText), QColor(Qt::gray));
        un.muet = false;
        QVERIFY(banc.tick(1000, [&] { return !f.acq().muette(0); }));
        QTRY_COMPARE(panneau->palette().color(QPalette::WindowText), couleur);
        QTRY_COMPARE(panneau->text(), QStringLiteral("pH=6.5 "));
    }

    void caracteresClavier() {
        BancAcquisition<TCinetiqueMain> banc;
        TCinetiqueMain& f = *banc.fenetre;
        // Digits, signs, decimal separators, exponent letters, % and the apostrophe are accepted.
        for (QChar c : QStringLiteral("0123456789+-,.eE%'"))
            QVERIFY2(f.ClavierEditKeyPress(c), qPrintable(QString(c)));
        // Backspace is accepted too.
        QVERIFY(f.ClavierEditKeyPress(QChar(8)));
        for (QChar c : QStringLiteral("a xV/;"))
            QVERIFY2(!f.ClavierEditKeyPress(c), qPrintable(QString(c)));
        f.ClavierEdit->clear();
        // Typing through the widget itself drops every refused character: "1a2,5 x" becomes
        // "12,5".
        QTest::keyClicks(f.ClavierEdit, QStringLiteral("1a2,5 x"));
        QCOMPARE(f.ClavierEdit->text(), QStringLiteral("12,5"));
    }

    // 2048 entries fill the store; more are refused without touching it.
    void clavierPlein() {
        Montage m(maClavier);
        TCinetiqueMain& f = m.f;
        // The range is widened so that entries 0..2047 and 4999 raise no out-of-range question.
        f.graphe.mondeX.SetMinMax(0, 5000);
        QVERIFY(m.lecture());
        for (int i = 0; i < 2048; ++i) {
            f.ClavierEdit->setText(QString::number(i));
            f.ValideClavierBtnClick();
        }
        QCOMPARE(f.graphe.NbrePoints, 2048);
        // The 2048th entry fills the store and ends the acquisition without a dialog.
        QCOMPARE(f.acq().EtatAcq, eaTerminee);
        QVERIFY(m.banc.dialogues_->vus.isEmpty());
        // Acquérir on a finished keyboard run puts it back in keyboard mode.
        f.EnregistreBtnClick();
        QCOMPARE(f.acq().EtatAcq, eaClavier);
        // Index 2048 lies just past the last sample. It is read so the case can check that the
        // refused entry leaves it untouched.
        const double dernier = f.graphe.mondeX.valeur[2048];
        f.ClavierEdit->setText(QStringLiteral("4999"));
        f.ValideClavierBtnClick();
        QCOMPARE(f.graphe.NbrePoints, 2048);
        QCOMPARE(f.graphe.mondeX.valeur[2048], dernier);
        // The refused entry raises one message.
        QCOMPARE(m.banc.dialogues_->vus.size(), 1);
    }

    // On demand, the store ends the acquisition at 2048 samples.
    void surDemandePlein() {
        Montage m(maIncrement);
        TCinetiqueMain& f = m.f;
        QVERIFY(m.lecture());
        // The 2049th click and all later ones are ignored. Abscissas stay 0..2047.
        for (int i = 0; i < 2100; ++i)
            f.EnregistreBtnClick();
        QCOMPARE(f.graphe.NbrePoints, 2048);
        QCOMPARE(f.acq().EtatAcq, eaTerminee);
        QCOMPARE(f.graphe.mondeX.valeur[2047], 2047.0);
    }

    // A time base of 2048 intervals: 2049 samples at most, the acquisition ends inside the
    // store even when the last planned sample comes early.
    void baseDeTempsComplete_data() {
        // The clock offset, in milliseconds, applied once after the first sample.
        QTest::addColumn<int>("decalageMs");
        QTest::newRow("à l'heure") << 0;
        // Every cycle completes 0.4 s before a whole second: the rounded time reaches the
        // last planned instant before the duration has elapsed.
        QTest::newRow("en avance") << -400;
    }
    void baseDeTempsComplete() {
        QFETCH(int, decalageMs);
        Montage m(maTemps);
        TCinetiqueMain& f = m.f;
        // The answers climb to about 205, far above the default limit. Raising the limit keeps
        // out-of-range questions away, so the dialog list stays empty.
        m.a->ValMaxi = 1E6;
        // 2048 s at δt 1 s give samples at 0, 1, …, 2048, which is 2049 samples.
        f.acq().DureeMesure = 2048;
        QCOMPARE(f.acq().DeltatMesure, quint16(1));
        f.EnregistreBtnClick();
        QVERIFY(m.banc.attend([&] { return f.graphe.NbrePoints == 1; }));
        m.banc.horloge_->avance(decalageMs);
        int cycles = 0;
        // Capped at 2200 cycles, so a run that never ends fails instead of looping forever.
        while (f.acq().EtatAcq == eaEnCours && cycles < 2200) {
            QVERIFY(m.banc.tick(1000, [&] {
                // Request 1 gave the first sample, so cycle n waits for request n + 2, its answer,
                // and the return to channel 0.
                return m.instrument.demandes == cycles + 2 && f.acq().Reponse &&
                       f.acq().VoieCourante == 0;
            }));
            ++cycles;
        }
        QCOMPARE(f.acq().EtatAcq, eaTerminee);
        QCOMPARE(f.graphe.NbrePoints, 2049);
        // With the clock 0.4 s early, the run ends before 2048 s have really passed.
        if (decalageMs < 0) QVERIFY(EcartSecondes(heureDuJour(), f.acq().InstantDebut) < 2048);
        QVERIFY(m.banc.dialogues_->vus.isEmpty());
        QCOMPARE(f.graphe.mondeX.valeur[f.graphe.NbrePoints - 1] >= 2047, true);
        // Nothing more once it has ended.
        const int n = f.graphe.NbrePoints;
        // A late timer call on a finished run adds nothing.
        f.acq().TimerTimer();
        banc::laisse(30);
        QCOMPARE(f.graphe.NbrePoints, n);
        QVERIFY(f.EnregistreNouveauFichierItem->isEnabled());
    }

    // The backup table beside the program, after 10 samples: header and samples 0..8.
    void secours() {
        Montage m(maTemps);
        TCinetiqueMain& f = m.f;
        f.EnregistreBtnClick();
        QVERIFY(m.banc.attend([&] { return f.graphe.NbrePoints == 1; }));
        for (int s = 2; s <= 10; ++s) {
            QVERIFY(m.banc.tick(1000, [&] { return f.graphe.NbrePoints == s; }));
            // The table is written in groups of three samples: 2 gives 0, 3 to 5 give 3, and 9 or
            // 10 give 9.
            QCOMPARE(f.acq().NbrePointsSauves, s / 3 * 3);
        }
        QFile fichier(m.banc.fichierSecours());
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        QByteArray attendu = "Appareils Telmira 2.50 01/02/2011\r\nt\tpH\r\ns\t\r\n";
        // Nine rows for samples 0..8: sample i at abscissa i with value (i + 1)/10.
        for (int i = 0; i < 9; ++i)
            attendu += QByteArray::number(i) + '\t' + QByteArray::number((i + 1) / 10.0) + "\r\n";
        QCOMPARE(fichier.readAll(), attendu);
        // No temporary file is left beside it.
        QCOMPARE(QDir(QFileInfo(m.banc.fichierSecours()).path()).entryList(QDir::Files).size(), 1);

        // The end of the run writes the last rows; taking samples back rewrites the table.
        f.StopBtnClick();
        QCOMPARE(f.acq().EtatAcq, eaTerminee);
        QCOMPARE(f.acq().NbrePointsSauves, 10);
        f.UndoBtnClick();
        f.UndoBtnClick();
        // Two undos bring the saved count to 8, and the table is rewritten with rows 0..7.
        QCOMPARE(f.acq().NbrePointsSauves, 8);
        fichier.close();
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        // Keeps everything before the row of sample 8.
        attendu.chop(attendu.size() - attendu.indexOf("8\t0.9\r\n"));
        QCOMPARE(fichier.readAll(), attendu);
    }

    void secoursSuitLesEchantillons_data() {
        // Carried as int and cast back when the Montage is built.
        QTest::addColumn<int>("mode");
        QTest::newRow("à la demande") << int(maIncrement);
        QTest::newRow("clavier") << int(maClavier);
        QTest::newRow("base de temps") << int(maTemps);
    }
    // Samples taken back past the rows already saved, or cleared before a new run: the backup
    // table holds its header and the samples recorded now, nothing older.
    void secoursSuitLesEchantillons() {
        QFETCH(int, mode);
        Montage<TAcquisition> m{TModeAcq(mode)};
        TAcquisition& a = m.f;
        // Keeps typed abscissas 1, 2, 3 … inside the range.
        a.graphe.mondeX.SetMinMax(0, 100);
        int saisie = 0;
        // One sample in any mode. A timed run gets one tick once started, and Acquerir to start
        // it. Otherwise an answered read comes first, then Acquerir or the next typed number.
        const auto echantillon = [&] {
            const int n = a.graphe.NbrePoints;
            if (mode == maTemps && a.EtatAcq == eaEnCours)
                return m.banc.tick(1000, [&] { return a.graphe.NbrePoints == n + 1; });
            if (mode == maTemps) {
                a.Acquerir();
                return m.banc.attend([&] { return a.graphe.NbrePoints == n + 1; });
            }
            if (!m.lecture()) return false;
            if (mode == maIncrement)
                a.Acquerir();
            else
                a.ValideClavier(QString::number(++saisie));
            return a.graphe.NbrePoints == n + 1;
        };
        // The expected backup table, built from the store with the program's number format.
        const auto table = [&] {
            const Tmonde& X = a.graphe.mondeX;
            QByteArray t = "Appareils Telmira 2.50 01/02/2011\r\n" + X.Nom.toLatin1() + "\tpH\r\n" +
                           X.Unite.toLatin1() + "\t\r\n";
            for (int i = 0; i < a.graphe.NbrePoints; ++i)
                t += FormatNombre(X.valeur[i]).toLatin1() + '\t' +
                     FormatNombre(a.graphe.mondeY[0].valeur[i]).toLatin1() + "\r\n";
            return t;
        };
        const auto fichier = [&] {
            QFile f(m.banc.fichierSecours());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };

        // Seven samples, of which six are saved (groups of three).
        for (int i = 0; i < 7; ++i)
            QVERIFY(echantillon());
        if (mode == maTemps) {
            a.Stop();
        } else {
            // Undoing three leaves four, fewer than the six rows saved, so the table must shrink
            // to match.
            for (int i = 0; i < 3; ++i)
                a.Defaire();
            QCOMPARE(a.graphe.NbrePoints, 4);
            QCOMPARE(fichier(), table());
        }
        // Confirms RàZ, in case it asks.
        m.banc.dialogues_->reponses = {true};
        QVERIFY(a.RaZ());
        for (int i = 0; i < 3; ++i)
            QVERIFY(echantillon());
        // Only the three samples taken after RàZ may appear.
        QCOMPARE(fichier(), table());
    }

    // A table that cannot be written: told once, the acquisition goes on, written later.
    // A link planted in the table's place is never written through: that counts as a failure.
    void secoursEnEchec_data() {
        QTest::addColumn<bool>("lien");
        QTest::newRow("dossier absent") << false;
        QTest::newRow("lien") << true;
    }
    void secoursEnEchec() {
        QFETCH(bool, lien);
        Montage m(maTemps);
        TCinetiqueMain& f = m.f;
        const QString bon = f.acq().NomFichierSauvegarde;
        QTemporaryDir dossier;
        const QString cible = dossier.filePath(QStringLiteral("cible"));
        // Either a folder that cannot exist, or a symbolic link to a file already holding data.
        const QString mauvais = lien ? dossier.filePath(QStringLiteral("secours.txt"))
                                     : QStringLiteral("/proc/absent/secours.txt");
        if (lien) {
            QFile c(cible);
            QVERIFY(c.open(QIODevice::WriteOnly));
            c.write("à garder");
            c.close();
            QVERIFY(QFile::link(cible, mauvais));
        }
        f.acq().NomFichierSauvegarde = mauvais;
        f.EnregistreBtnClick();
        QVERIFY(m.banc.attend([&] { return f.graphe.NbrePoints == 1; }));
        for (int s = 2; s <= 7; ++s)
            QVERIFY(m.banc.tick(1000, [&] { return f.graphe.NbrePoints == s; }));
        // Seven failed writes give a single message.
        QCOMPARE(m.banc.dialogues_->vus,
                 QStringList{QStringLiteral("Erreur d'écriture de ") + mauvais});
        QCOMPARE(f.acq().NbrePointsSauves, 0);
        if (lien) {
            QFile c(cible);
            QVERIFY(c.open(QIODevice::ReadOnly));
            // The link's target keeps its contents.
            QCOMPARE(c.readAll(), QByteArray("à garder"));
        }
        f.acq().NomFichierSauvegarde = bon;
        // With the good name restored, the eighth sample writes all eight rows at once.
        QVERIFY(m.banc.tick(1000, [&] { return f.graphe.NbrePoints == 8; }));
        QCOMPARE(f.acq().NbrePointsSauves, 8);
        QFile fichier(bon);
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        // Three header lines plus eight rows.
        QCOMPARE(fichier.readAll().count('\n'), 3 + 8);
    }

    // Stop ends with three samples and more; below, it empties the store without asking.
    void stop() {
        Montage m(maTemps);
        TCinetiqueMain& f = m.f;
        f.EnregistreBtnClick();
        QVERIFY(m.banc.attend([&] { return f.graphe.NbrePoints == 1; }));
        QVERIFY(m.banc.tick(1000, [&] { return f.graphe.NbrePoints == 2; }));
        // With two samples, Stop empties the store and goes back to waiting, without a dialog.
        f.StopBtnClick();
        QCOMPARE(f.graphe.NbrePoints, 0);
        QCOMPARE(f.acq().EtatAcq, eaAttente);
        QVERIFY(m.banc.dialogues_->vus.isEmpty());
        f.EnregistreBtnClick();
        QVERIFY(m.banc.attend([&] { return f.graphe.NbrePoints == 1; }));
        for (int s = 2; s <= 3; ++s)
            QVERIFY(m.banc.tick(1000, [&] { return f.graphe.NbrePoints == s; }));
        // With three samples, Stop ends the run and keeps them.
        f.StopBtnClick();
        QCOMPARE(f.graphe.NbrePoints, 3);
        QCOMPARE(f.acq().EtatAcq, eaTerminee);
        QVERIFY(!f.EnregistreBtn->isEnabled());
        // "RàZ", confirmed: nothing is left to save, quitting asks nothing more.
        m.banc.dialogues_->reponses = {true};
        f.ResetBtnClick();
        QCOMPARE(f.graphe.NbrePoints, 0);
        f.show();
        // Closing asks nothing, so the only question seen is the RàZ confirmation.
        QVERIFY(f.close());
        QCOMPARE(m.banc.dialogues_->vus,
                 QStringList{QStringLiteral("Suppression de toutes les données")});
    }

    // While waiting for "Acquérir", the crosses show where the current values lie; a duration
    // typed and not validated counts when a button is pressed next.
    void enAttente() {
        Montage m(maTemps);
        TCinetiqueMain& f = m.f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(m.lecture());
        // Once a value is read, the ordinate cross is placed, and the abscissa cross sits at 0.
        QTRY_VERIFY(f.graphe.mondeY[0].PosCurseur >= 0);
        QCOMPARE(f.graphe.mondeX.PosCurseur, f.graphe.mondeX.PosWindow(0));
        f.DureeEdit->setFocus();
        f.DureeEdit->selectAll();
        QTest::keyClicks(f.DureeEdit, QStringLiteral("0:05:00"));
        // The pending "0:05:00" (300 s) is taken first, then the arrow adds its step, giving 360
        // s.
        f.DureeSBUp->click();
        QCOMPARE(f.acq().DureeMesure, 6 * 60);
    }

    // Without any channel, the commands do nothing.
    void sansVoie() {
        BancAcquisition<TCinetiqueMain> banc;
        TCinetiqueMain& f = *banc.fenetre;
        banc.prepare({}, maTemps);
        // With no channel, prepare leaves the state at eaNone, and the commands below keep it
        // there.
        QCOMPARE(f.acq().EtatAcq, eaNone);
        f.EnregistreBtnClick();
        f.acq().TimerTimer();
        QCOMPARE(f.acq().EtatAcq, eaNone);
        QCOMPARE(f.graphe.NbrePoints, 0);
    }

    // A continuous run past the store's size: whatever the number of samples between two
    // displays, every row shows its sample of the run, the new rows are announced to the view,
    // and once the run has stopped the grid is the store row for row.
    void grilleContinue() {
        BancAcquisition<TCinetiqueMain> banc;
        TCinetiqueMain& f = *banc.fenetre;
        TAcquisition& a = banc.a();
        // A channel with no port: its value is set directly before each sample.
        Tappareil pH;
        pH.SymboleGrandeur = QStringLiteral("pH");
        banc.prepare({&pH}, maTemps);
        QTemporaryDir dossier;
        a.EnregistrementContinu = true;
        a.ChoixFichierContinu = false;
        a.FichierContinu = dossier.filePath(QStringLiteral("c.csv"));
        QVERIFY(a.DemarreContinu());
        a.InstantDebut = heureDuJour();
        a.EtatAcq = eaEnCours;
        // Rows of samples the store let go stay empty until the grid catches up.
        const auto compare = [&](int partis) {
            const int n = f.graphe.NbrePoints;
            for (int r = 0; r < partis; ++r)
                QCOMPARE(cellule(f, r + 2, 0), QString());
            for (int r = 0; r < n; ++r) {
                QCOMPARE(cellule(f, partis + r + 2, 0), a.TexteAbscisse(r));
                QCOMPARE(cellule(f, partis + r + 2, 1), a.TexteValeur(0, r));
            }
            QCOMPARE(cellule(f, partis + n + 2, 0), QString());
        };
        // Checks that every change the grid's model announces is consistent with its data.
        QAbstractItemModelTester testeur(f.Grid->model(),
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changes(f.Grid->model(), &QAbstractItemModel::dataChanged);
        int i = 0;
        // Batches of every size, including one of 2100, larger than the 2048-sample store.
        for (const int lot : {1000, 1, 9, 40, 2100, 3}) {
            changes.clear();
            for (int k = 0; k < lot; ++k, ++i) {
                pH.ValeurCourante = double(i % 1000) / 100;
                a.EnregistrePoint();
                banc.horloge_->avance(1000);
            }
            // Leaves time for the grid to refresh from the store.
            QTest::qWait(250);
            compare(int(a.echantillonsDecales()));
            // After i samples the last one sits on row (i − 1) + 2 = i + 1. Some dataChanged must
            // have its bottom-right index on that row.
            QVERIFY(std::any_of(changes.cbegin(), changes.cend(), [&](const QList<QVariant>& c) {
                return c[1].toModelIndex().row() == i + 1;
            }));
        }
        f.StopBtnClick();
        QVERIFY(f.graphe.NbrePoints > 2000);
        // Once stopped, the grid drops the empty leading rows and matches the store row for row.
        compare(0);
    }
};

QTEST_MAIN(TstEnregistrement)
#include "tst_enregistrement.moc"
