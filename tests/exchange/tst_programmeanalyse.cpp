// The analysis programs: those found on the PATH, the user's choice, and the transfer that
// writes the file in the data folder and starts the program on it (small scripts stand for
// the programs and write down what they received).
#include "../commun/banc.h"
#include "../commun/pageessai.h"
#include "base/dialogues.h"
#include "base/horloge.h"
#include "exchange/programmeanalyse.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Three temporary folders serve as the private settings, the folder of fake programs and the data
// folder. reponses_ points at the scripted dialogues that init() hands over to installeDialogues,
// so it stays valid only while those dialogues are installed.
class TstProgrammeAnalyse : public QObject {
    Q_OBJECT
    QTemporaryDir reglages_;
    // bin_ ends up as the only entry on the PATH, so ProgrammesTrouves can see nothing but the
    // scripts made here.
    QTemporaryDir bin_;
    QTemporaryDir donnees_;
    DialoguesScriptes* reponses_ = nullptr;

    // A program that writes its arguments, one a line, to <its name>.args.
    void script(const QString& nom) {
        QFile f(bin_.filePath(nom));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The arguments go to a .tmp file that is renamed once complete, so argumentsDe, which
        // waits for the .args file to appear, never reads a half-written list.
        f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && /bin/mv \"$0.args.tmp\" "
                "\"$0.args\"\n");
        f.close();
        // Without the user execute bit the script could not be started by name from the PATH.
        f.setPermissions(f.permissions() | QFileDevice::ExeUser);
    }
    QStringList argumentsDe(const QString& nom) {
        QFile f(bin_.filePath(nom + ".args"));
        // The program is started without waiting for it, so its file may come later; if it never
        // appears within the limit, a single placeholder line comes back, and it matches no
        // expected argument list.
        if (!banc::attend([&f] { return f.exists(); }, 10000) || !f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<jamais lancé>")};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase() {
        banc::reglagesPrives(reglages_);
        // This fixed clock gives the 2026-12-13_12-00-00 prefix that envoi_data expects in the
        // written file names.
        installeHorloge(std::make_unique<HorlogeManuelle>(46369.5)); // 2026-12-13 12:00
        for (const char* nom : {"soffice", "labplot2"})
            script(QString::fromLatin1(nom));
        // Only the scripts are on the PATH: no xdg-mime, so no default application.
        qputenv("PATH", bin_.path().toLocal8Bit());
    }
    // Each test function gets fresh scripted dialogues, so vus holds only that function's
    // messages; echec counts on its first message being at index 0.
    void init() {
        auto d = std::make_unique<DialoguesScriptes>();
        reponses_ = d.get();
        installeDialogues(std::move(d));
    }

    void trouves() {
        // With an empty Kalvento path only the two scripts are found, in the order calc then
        // labplot; a non-empty path makes Kalvento the first entry.
        const QList<TProgrammeAnalyse> sans = ProgrammesTrouves({});
        QStringList ids;
        for (const TProgrammeAnalyse& p : sans)
            ids << p.id;
        QCOMPARE(ids, QStringList({"calc", "labplot"}));
        QCOMPARE(sans[0].arguments, QStringList({"--calc"}));
        QCOMPARE(sans[0].nom, QStringLiteral("LibreOffice Calc"));
        QCOMPARE(ProgrammesTrouves(QStringLiteral("/opt/k/kalvento")).value(0).nom,
                 QStringLiteral("Kalvento"));
    }

    void choisi_data() {
        QTest::addColumn<bool>("kalvento");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("commande");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("aucun choix, Kalvento là") << true << ""
                                                  << ""
                                                  << "Kalvento";
        QTest::newRow("aucun choix, pas de Kalvento") << false << ""
                                                      << ""
                                                      << "";
        QTest::newRow("LabPlot") << true << "labplot"
                                 << ""
                                 << "LabPlot";
        // A saved id that is no longer among the programs found yields an empty name and an
        // invalid choice.
        QTest::newRow("choix disparu") << false << "gnumeric"
                                       << ""
                                       << "";
        // The quoted path stays one argument even with its space, %f is replaced by the file, and
        // the name is the program's base name, "t".
        QTest::newRow("commande") << false << "commande"
                                  << "\"/opt/mon tableur/t\" -x %f"
                                  << "t";
    }
    void choisi() {
        QFETCH(bool, kalvento);
        QFETCH(QString, id);
        QFETCH(QString, commande);
        QFETCH(QString, attendu);
        QSettings r;
        // The choice is written and read back through the same settings, so its stored form is
        // tested as well.
        EcritChoixAnalyse(r, {id, commande});
        const TProgrammeAnalyse p = ProgrammeChoisi(
            LitChoixAnalyse(r), ProgrammesTrouves(kalvento ? QStringLiteral("/k/kalvento") : ""));
        QCOMPARE(p.nom, attendu);
        QCOMPARE(p.valide(), !attendu.isEmpty());
        if (id == QLatin1String("commande"))
            QCOMPARE(p.commandeAvec("/d/f.fods"),
                     QStringList({"/opt/mon tableur/t", "-x", "/d/f.fods"}));
    }

    // The spreadsheet gets an OpenDocument file, the plotting program a UTF-8 table, both kept
    // in the data folder under the date and the set-up's name.
    void envoi_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("fichier");
        QTest::addColumn<QByteArray>("debut");
        QTest::newRow("Calc") << "calc"
                              << "soffice"
                              << "2026-12-13_12-00-00_tp 3.fods" << QByteArray("<?xml");
        QTest::newRow("LabPlot") << "labplot"
                                 << "labplot2"
                                 << "2026-12-13_12-00-00_tp 3.utf8.csv"
                                 << QByteArray("\xEF\xBB\xBFt;θ;σ");
    }
    void envoi() {
        QFETCH(QString, id);
        QFETCH(QString, script);
        QFETCH(QString, fichier);
        QFETCH(QByteArray, debut);
        // The stale .args file is removed so that argumentsDe waits for this run's arguments.
        QFile::remove(bin_.filePath(script + ".args"));
        const TProgrammeAnalyse p = ProgrammeChoisi({id, {}}, ProgrammesTrouves({}));
        pageessai::Page page;
        QString ecrit;
        // The set-up name "tp 3" comes from the base name of the last path, and its space is kept
        // in the written file name.
        QVERIFY(EnvoieVersProgramme(p, page.donnees(), donnees_.path(), "/tp/tp 3.tm2", &ecrit));
        QCOMPARE(ecrit, donnees_.filePath(fichier));
        QStringList attendu = p.arguments;
        attendu << ecrit;
        // The program receives its own arguments followed by the path of the file written.
        QCOMPARE(argumentsDe(script), attendu);
        QFile f(ecrit);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith(debut));
        QVERIFY(reponses_->vus.isEmpty());
    }

    // A program that cannot start: the samples are not saved, and the user is told.
    void echec() {
        pageessai::Page page;
        // The program's file is missing, so it cannot start, and the message names only its base
        // name.
        QVERIFY(!EnvoieVersProgramme(ProgrammeCommande("/absent/tableur"), page.donnees(),
                                     donnees_.path(), {}));
        QCOMPARE(reponses_->vus, QStringList({"Impossible de lancer tableur"}));
        // A data folder under a file cannot be made.
        QFile bloque(donnees_.filePath("bloque"));
        QVERIFY(bloque.open(QIODevice::WriteOnly));
        // The data folder would lie under a regular file, so it cannot be created and nothing is
        // written; its message is the second one, at index 1.
        QVERIFY(!EnvoieVersProgramme(ProgrammeCommande("soffice"), page.donnees(),
                                     donnees_.filePath("bloque/sous"), {}));
        QVERIFY(reponses_->vus.value(1).startsWith("Erreur d'écriture de "));
    }
};

QTEST_GUILESS_MAIN(TstProgrammeAnalyse)
#include "tst_programmeanalyse.moc"
