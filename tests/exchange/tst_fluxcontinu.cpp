// The continuous file writer: rows appended, a restart after a gap line, a cut last line
// mended, roll-over by size and by day, and a write refused by the file-size limit.
#include "base/horloge.h"
#include "exchange/fluxcontinu.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

namespace {
const QStringList entete{QStringLiteral("t\tpH"), QStringLiteral("s\t")};

QByteArray lit(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The data rows of a file: neither its two header lines nor its comments.
QList<QByteArray> lignesDonnees(const QString& chemin) {
    QList<QByteArray> lignes = lit(chemin).split('\n');
    lignes.removeLast();
    lignes.remove(0, std::min<qsizetype>(2, lignes.size()));
    lignes.removeIf([](const QByteArray& l) { return l.startsWith('#'); });
    return lignes;
}
} // namespace

class TstFluxContinu : public QObject {
    Q_OBJECT
    QTemporaryDir dossier_;
    std::unique_ptr<Horloge> ancienne_;
    HorlogeManuelle* horloge_ = nullptr;

    QString chemin(const QString& nom) const { return dossier_.filePath(nom); }

private Q_SLOTS:
    void init() {
        auto h = std::make_unique<HorlogeManuelle>(46000.5);
        horloge_ = h.get();
        ancienne_ = installeHorloge(std::move(h));
    }
    void cleanup() { installeHorloge(std::move(ancienne_)); }

    // Rows go to the file as they come; a second run appends after a comment marking the gap,
    // once the line a kill cut in half is dropped. CR LF for txt, LF for csv; the code page of
    // the tables (é is one byte).
    void repriseApresCoupure_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QByteArray>("fin");
        QTest::newRow("csv") << QStringLiteral("a.csv") << QByteArray("\n");
        QTest::newRow("txt") << QStringLiteral("a.txt") << QByteArray("\r\n");
    }
    void repriseApresCoupure() {
        QFETCH(QString, nom);
        QFETCH(QByteArray, fin);
        const QString f = chemin(nom);
        {
            TFluxContinu flux({f}, entete);
            QVERIFY(flux.ouvre());
            QVERIFY(flux.ajoute(QStringLiteral("0\t7.01")));
            QCOMPARE(lit(f), "t\tpH" + fin + "s\t" + fin + "0\t7.01" + fin);
            QVERIFY(flux.ajoute(QStringLiteral("1\t7.02")));
            QCOMPARE(flux.lignesEcrites(), 2);
        }
        // A kill in the middle of a row.
        {
            QFile c(f);
            QVERIFY(c.open(QIODevice::Append));
            c.write("2\t7.0");
        }
        horloge_->avance(3600 * 1000);
        TFluxContinu flux({f}, entete);
        QVERIFY(flux.ouvre());
        QVERIFY(flux.ajoute(QStringLiteral("0\t6.5")));
        QCOMPARE(lit(f), "t\tpH" + fin + "s\t" + fin + "0\t7.01" + fin + "1\t7.02" + fin +
                             "# Reprise le 2025-12-09 13:00:00 apr\xE8s une interruption" + fin +
                             "0\t6.5" + fin);
        QCOMPARE(flux.fichiersCommences(), 1);
    }

    // A file of other columns is never appended to: the run goes to the next number.
    void autresColonnes() {
        const QString f = chemin(QStringLiteral("autre.csv"));
        {
            QFile c(f);
            QVERIFY(c.open(QIODevice::WriteOnly));
            c.write("x\ty\n1\t2\n");
        }
        TFluxContinu flux({f}, entete);
        QVERIFY(flux.ouvre());
        QCOMPARE(flux.fichier(), chemin(QStringLiteral("autre-001.csv")));
        QCOMPARE(lit(f), QByteArray("x\ty\n1\t2\n"));
    }

    // Each file of a series has the header and stays within the size; a day change starts a
    // new file too; no row is lost or repeated.
    void rotation_data() {
        QTest::addColumn<qint64>("taille");
        QTest::addColumn<bool>("parJour");
        QTest::addColumn<int>("fichiers");
        // Header 9 bytes + rows of 10 ("%4d\t7.00\n"): 4 rows per 50-byte file.
        QTest::newRow("taille") << qint64(50) << false << 25;
        QTest::newRow("jour") << qint64(0) << true << 5;
    }
    void rotation() {
        QFETCH(qint64, taille);
        QFETCH(bool, parJour);
        QFETCH(int, fichiers);
        const QString f = chemin(QStringLiteral("r%1.csv").arg(QTest::currentDataTag()));
        TFluxContinu flux({f, taille, parJour}, entete);
        QVERIFY(flux.ouvre());
        for (int i = 0; i < 100; ++i) {
            QVERIFY(flux.ajoute(QStringLiteral("%1\t7.00").arg(i, 4)));
            // 25 rows a day, starting at noon.
            horloge_->avance(86400 * 1000 / 25);
        }
        QCOMPARE(flux.fichiersCommences(), fichiers);
        QCOMPARE(flux.fichier(), TFluxContinu::nomNumerote(f, fichiers - 1));
        int suivant = 0;
        for (int k = 0; k < fichiers; ++k) {
            const QString nom = TFluxContinu::nomNumerote(f, k);
            QVERIFY2(lit(nom).startsWith("t\tpH\ns\t\n"), qPrintable(nom));
            if (taille > 0) QVERIFY(QFile(nom).size() <= taille);
            for (const QByteArray& l : lignesDonnees(nom))
                QCOMPARE(l.left(4).trimmed().toInt(), suivant++);
        }
        QCOMPARE(suivant, 100);
        QVERIFY(!QFile::exists(TFluxContinu::nomNumerote(f, fichiers)));
    }

    // A write refused (file-size limit, as a full disk): the rows wait in memory, the file
    // keeps whole lines, and 10 s later a new file takes the waiting rows and the next ones.
    // With little room to wait, the oldest waiting rows are dropped and the file says how many.
    void disquePlein_data() {
        QTest::addColumn<qint64>("attenteMax");
        QTest::addColumn<int>("perdues");
        QTest::newRow("attente-suffisante") << qint64(16 << 20) << 0;
        QTest::newRow("attente-bornee") << qint64(3 * 10) << 1;
    }
    void disquePlein() {
        QFETCH(qint64, attenteMax);
        QFETCH(int, perdues);
        const QString f = chemin(QLatin1String(QTest::currentDataTag()) + QStringLiteral(".csv"));
        rlimit avant{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &avant) == 0);
        rlimit limite = avant;
        limite.rlim_cur = 205;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limite) == 0);
        TReglagesContinu reglages{f};
        reglages.attenteMax = attenteMax;
        TFluxContinu flux(reglages, entete);
        QVERIFY(flux.ouvre());
        int refus = 0;
        for (int i = 0; i < 30; ++i) {
            if (!flux.ajoute(QStringLiteral("%1\t7.00").arg(i, 4))) ++refus;
            horloge_->avance(1000);
        }
        setrlimit(RLIMIT_FSIZE, &avant);
        QVERIFY(refus > 0);
        QVERIFY(lit(f).endsWith('\n'));
        horloge_->avance(TFluxContinu::delaiReprise);
        flux.entretien();
        QVERIFY(!flux.enPanne());
        QCOMPARE(flux.lignesEnAttente(), 0);
        QCOMPARE(flux.lignesPerdues(), 0);
        int precedent = -1, lignes = 0, annoncees = 0;
        for (int k = 0; k < flux.fichiersCommences(); ++k) {
            const QString nom = TFluxContinu::nomNumerote(f, k);
            for (const QByteArray& l : lit(nom).split('\n'))
                if (l.startsWith("# ") && l.contains("lignes perdues"))
                    annoncees += l.mid(2).split(' ').value(0).toInt();
            for (const QByteArray& l : lignesDonnees(nom)) {
                const int i = l.left(4).trimmed().toInt();
                QVERIFY(i > precedent);
                precedent = i;
                ++lignes;
            }
        }
        QCOMPARE(precedent, 29);
        QCOMPARE(lignes + annoncees, 30);
        QCOMPARE(flux.lignesEcrites(), lignes);
        QCOMPARE(annoncees > 0, perdues > 0);
        QVERIFY(flux.fichiersCommences() >= 2);
    }

    // A file removed under the run: the next rows go to a new file.
    void fichierSupprime() {
        const QString f = chemin(QStringLiteral("parti.csv"));
        TFluxContinu flux({f}, entete);
        QVERIFY(flux.ouvre());
        QVERIFY(flux.ajoute(QStringLiteral("0\t1")));
        QVERIFY(QFile::remove(f));
        flux.entretien();
        QVERIFY(flux.ajoute(QStringLiteral("1\t1")));
        QCOMPARE(flux.fichier(), TFluxContinu::nomNumerote(f, 1));
        QCOMPARE(lignesDonnees(flux.fichier()), QList<QByteArray>{"1\t1"});
    }
};

QTEST_GUILESS_MAIN(TstFluxContinu)
#include "tst_fluxcontinu.moc"
