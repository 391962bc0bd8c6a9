// The recent instruments kept in the settings: damaged values give the defaults and the list
// stays bounded whatever the settings hold.
#include "../commun/banc.h"
#include "base/reglages.h"

#include <QFile>
#include <QTest>

// Checks how the recent-instrument list and the class connection settings are read from and
// written to the settings file. The functions under test take the settings object returned by
// ouvreReglages.
class TstReglages : public QObject {
    Q_OBJECT
    QTemporaryDir dossier_;

private Q_SLOTS:
    // dossier_ is a member, so the folder handed to banc::reglagesPrives lasts for every test of
    // the class.
    void initTestCase() { banc::reglagesPrives(dossier_); }
    // Each row starts from empty settings, so keys written by an earlier row or test cannot leak
    // in.
    void init() { ouvreReglages()->clear(); }

    void lecture_data() {
        QTest::addColumn<QString>("liste");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<bool>("listeLue");
        QTest::addColumn<int>("nomsLus");
        // With nothing stored, the list is on by default and no names are read.
        QTest::newRow("rien") << QString() << QString() << true << 0;
        QTest::newRow("oui") << "oui"
                             << "3" << true << 3;
        // "0" and "false" turn the list off; any other text, "oui" included, leaves it on.
        QTest::newRow("0") << "0"
                           << "3" << false << 3;
        QTest::newRow("false") << "false"
                               << "3" << false << 3;
        // Counts too large for the stored names, or for 32 bits, are held to Maxi.
        QTest::newRow("Nombre énorme") << "1"
                                       << "2000000000" << true << TAppareilsRecents::Maxi;
        QTest::newRow("Nombre au-delà de 32 bits")
            << "1"
            << "99999999999" << true << TAppareilsRecents::Maxi;
        // A negative or unreadable count reads no names at all.
        QTest::newRow("Nombre négatif") << "1"
                                        << "-5" << true << 0;
        QTest::newRow("Nombre illisible") << "1"
                                          << "trois" << true << 0;
    }
    void lecture() {
        QFETCH(QString, liste);
        QFETCH(QString, nombre);
        QFETCH(bool, listeLue);
        QFETCH(int, nomsLus);
        {
            // The block ends this handle before LitAppareilsRecents opens a fresh one to read the
            // values back.
            const auto r = ouvreReglages();
            if (!liste.isNull()) r->setValue("AppareilRecent/Liste", liste);
            if (!nombre.isNull()) r->setValue("AppareilRecent/Nombre", nombre);
            // Forty names are always stored, so only the stored count decides how many are read.
            for (int i = 0; i < 40; ++i)
                r->setValue(QStringLiteral("AppareilRecent/N%1").arg(i),
                            QStringLiteral("Appareil %1").arg(i, 2, 10, QLatin1Char('0')));
        }
        const TAppareilsRecents lu = LitAppareilsRecents(*ouvreReglages());
        QCOMPARE(lu.listeAppRecente, listeLue);
        QCOMPARE(lu.noms.size(), nomsLus);
    }

    // Closing: eight names and two new channels keep nine; a full list stays full, never more;
    // a name is kept once whatever its case, and what is written reads back.
    void fermeture() {
        QStringList huit;
        for (int i = 0; i < 8; ++i)
            huit << QStringLiteral("B%1").arg(i);
        // Eight names plus two new ones give nine: A comes first and B0 is gone.
        QStringList neuf = MajAppareilsRecents(huit, {"Z", "A"});
        QCOMPARE(neuf.size(), 9);
        QCOMPARE(neuf.first(), QStringLiteral("A"));
        QVERIFY(!neuf.contains("B0"));
        // "b1" differs from B1 only in case and Z is already there, so neither is added again; the
        // result is neuf minus its first name.
        QCOMPARE(MajAppareilsRecents(neuf, {"b1", "Z"}), neuf.mid(1));

        QStringList plein;
        for (int i = 0; i < 40; ++i)
            plein << QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'));
        // Forty names plus three new ones are held to Maxi, and X3 ends up last.
        const QStringList borne = MajAppareilsRecents(plein, {"X1", "X2", "X3"});
        QCOMPARE(borne.size(), TAppareilsRecents::Maxi);
        QCOMPARE(borne.last(), QStringLiteral("X3"));

        {
            const auto r = ouvreReglages();
            // All forty names are handed over, yet the count written is Maxi.
            EcritAppareilsRecents(*r, {false, plein});
        }
        {
            const auto r = ouvreReglages();
            QCOMPARE(r->value("AppareilRecent/Nombre").toString(),
                     QString::number(TAppareilsRecents::Maxi));
            // Writing nine names after a fuller list leaves no N9 behind, and "1" stands for the
            // list being on.
            EcritAppareilsRecents(*r, {true, neuf});
            QCOMPARE(r->value("AppareilRecent/Liste").toString(), QStringLiteral("1"));
            QVERIFY(!r->contains("AppareilRecent/N9"));
        }
        const TAppareilsRecents relu = LitAppareilsRecents(*ouvreReglages());
        QCOMPARE(relu.noms, neuf);
        QVERIFY(relu.listeAppRecente);
    }

    // The class settings hold a password: once written, only their owner reads the file.
    void classe() {
        {
            const auto r = ouvreReglages();
            r->setValue("AppareilRecent/Liste", "1");
            r->sync();
            // The file is made readable by group and others first, so the check below shows that
            // writing the class settings takes those rights away.
            QFile::setPermissions(r->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadOther |
                                                     QFileDevice::ReadGroup);
        }
        // Before any class settings are written, the connection is off and the port is 1883.
        QVERIFY(!LitReglagesClasse(*ouvreReglages()).actif);
        QCOMPARE(LitReglagesClasse(*ouvreReglages()).port, 1883);
        const TReglagesClasse ecrits{true,     "salle-b12", 1884, "paillasse-3",
                                     "classe", "s3cr3t;=",  true, "/etc/ca.pem"};
        {
            const auto r = ouvreReglages();
            EcritReglagesClasse(*r, ecrits);
            // The User flags are masked out before comparing, leaving only owner read and write.
            QCOMPARE(QFile::permissions(r->fileName()) &
                         ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            // A port out of range is stored by hand, and reading it back gives 1883 instead.
            r->setValue("Classe/Port", "99999");
        }
        const TReglagesClasse lus = LitReglagesClasse(*ouvreReglages());
        QVERIFY(lus.actif && lus.tls);
        QCOMPARE(lus.port, 1883);
        QCOMPARE(lus.hote, ecrits.hote);
        QCOMPARE(lus.banc, ecrits.banc);
        // The password contains ";" and "=", and it still reads back exactly.
        QCOMPARE(lus.motDePasse, ecrits.motDePasse);
        QCOMPARE(lus.fichierCA, ecrits.fichierCA);
        QVERIFY(!NomBancParDefaut().contains(QLatin1Char('/')));
    }
};

QTEST_GUILESS_MAIN(TstReglages)
#include "tst_reglages.moc"
