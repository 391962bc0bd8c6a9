// Continuous recording by the engine, driven sample by sample with the clock: a week at one
// sample a second, a full disk, and the option in the set-up file.
#include "../commun/bancacquisition.h"

#include "exchange/fluxcontinu.h"
#include "instruments/appareil.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

namespace {
// AddressSanitizer keeps freed blocks in quarantine: the resident memory says nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool memoireMesurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool memoireMesurable = false;
#else
constexpr bool memoireMesurable = true;
#endif
#else
constexpr bool memoireMesurable = true;
#endif

qint64 memoireResidente() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return f.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// A fast folder: the writer syncs every 10 s of the simulated clock.
QString dossierRapide() {
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                              : QDir::tempPath();
}

// One channel whose value the test sets, on a time base of δt = 1 s, recording continuously
// into `fichier`, started as "Acquérir" starts it.
struct Continu {
    BancAcquisition<> banc;
    Tappareil pH;
    TAcquisition& a = banc.a();

    explicit Continu(const QString& fichier) {
        pH.SymboleGrandeur = QStringLiteral("pH");
        a.AppareilAcq[0] = &pH;
        a.graphe.NbreVoies = 1;
        a.graphe.mondeX.Nom = QStringLiteral("t");
        a.graphe.mondeX.Unite = QStringLiteral("s");
        a.ModeAcq = maTemps;
        a.DeltatMesure = 1;
        a.EnregistrementContinu = true;
        a.ChoixFichierContinu = false;
        a.FichierContinu = fichier;
    }
    bool demarre() {
        if (!a.DemarreContinu()) return false;
        a.InstantDebut = heureDuJour();
        a.EtatAcq = eaEnCours;
        return true;
    }
    // Sample i, then one second.
    void echantillon(qint64 i) {
        pH.ValeurCourante = double(i % 1000) / 100;
        a.EnregistrePoint();
        banc.horloge_->avance(1000);
    }
};
} // namespace

class TstContinu : public QObject {
    Q_OBJECT
    QTemporaryDir reglages_;

private Q_SLOTS:
    void initTestCase() { reglagesPrives(reglages_); }

    // A week at one sample a second with a file a day: every sample is written once and in
    // order, a new file starts each midnight, the store holds the last 2048 samples, the
    // memory does not grow and a marker goes to the file at its time.
    void semaine() {
        QTemporaryDir dossier(dossierRapide() + QStringLiteral("/telmira-semaine.XXXXXX"));
        const QString fichier = dossier.filePath(QStringLiteral("serre.csv"));
        Continu c(fichier);
        c.a.ContinuParJour = true;
        QVERIFY(c.demarre());
        constexpr qint64 total = 7 * 86400;
        qint64 memoireJour1 = 0;
        for (qint64 i = 0; i < total; ++i) {
            c.echantillon(i);
            if (i == 86400) memoireJour1 = memoireResidente();
        }
        const qint64 croissance = memoireResidente() - memoireJour1;
        QCOMPARE(c.a.EtatAcq, eaEnCours);
        const TFluxContinu& flux = *c.a.fluxContinu();
        QCOMPARE(flux.lignesEcrites(), total);
        // Started at 10:00: seven midnights.
        QCOMPARE(flux.fichiersCommences(), 8);
        QCOMPARE(c.a.graphe.NbrePoints, 2048);
        QCOMPARE(c.a.graphe.mondeX.valeur[2047], double(total - 1));
        QCOMPARE(c.a.graphe.mondeX.valeur[0], double(total - 2048));
        QCOMPARE(c.a.graphe.mondeY[0].valeur[2047], double((total - 1) % 1000) / 100);
        QVERIFY(c.a.graphe.mondeX.mini <= c.a.graphe.mondeX.valeur[0]);
        QVERIFY(c.a.graphe.mondeX.maxi >= c.a.graphe.mondeX.valeur[2047]);
        if (memoireMesurable)
            QVERIFY2(croissance < 1024 * 1024, qPrintable(QString::number(croissance)));
        // A marker a week in goes to the file at its elapsed time.
        c.banc.dialogues_->saisies << QStringLiteral("fin");
        c.a.Repere();
        c.a.Termine();
        qint64 attendu = 0;
        for (int k = 0; k < 8; ++k) {
            QFile f(TFluxContinu::nomNumerote(fichier, k));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readLine(), QByteArray("t\tpH\n"));
            QCOMPARE(f.readLine(), QByteArray("s\tV\n"));
            while (!f.atEnd()) {
                const QByteArray l = f.readLine();
                if (l.startsWith('#')) {
                    // The simulated clock adds a week of seconds to a day count: a little drift.
                    const QList<QByteArray> champs = l.trimmed().split('\t');
                    QCOMPARE(champs.value(0), QByteArray("# REPERE"));
                    QVERIFY(std::abs(champs.value(1).toDouble() - double(total)) < 1);
                    QCOMPARE(champs.value(2), QByteArray("fin"));
                    QVERIFY(f.atEnd());
                    break;
                }
                QCOMPARE(l.left(l.indexOf('\t')).toLongLong(), attendu++);
            }
        }
        QCOMPARE(attendu, total);
    }

    // A refused write keeps the run going: the user is told once, the samples wait in memory,
    // then go to a new file; none is lost.
    void disquePlein() {
        QTemporaryDir dossier;
        const QString fichier = dossier.filePath(QStringLiteral("plein.csv"));
        Continu c(fichier);
        QVERIFY(c.demarre());
        rlimit avant{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &avant) == 0);
        rlimit limite = avant;
        limite.rlim_cur = 1000;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limite) == 0);
        for (int i = 0; i < 300; ++i)
            c.echantillon(i);
        QVERIFY(c.a.fluxContinu()->enPanne() || c.a.fluxContinu()->fichiersCommences() > 1);
        setrlimit(RLIMIT_FSIZE, &avant);
        for (int i = 300; i < 320; ++i)
            c.echantillon(i);
        QCOMPARE(c.a.EtatAcq, eaEnCours);
        QCOMPARE(c.a.graphe.NbrePoints, 320);
        QCOMPARE(c.banc.dialogues_->vus.filter(QStringLiteral("Écriture impossible")).size(), 1);
        QCOMPARE(c.a.fluxContinu()->lignesEcrites(), 320);
        QVERIFY(c.a.dataSaved);
        QVERIFY(c.a.TexteContinu().contains(QStringLiteral("320 échantillons écrits")));
    }

    // A master instrument numbering its samples: the count shown goes on past the store's size.
    void numerosMaitre() {
        QTemporaryDir dossier;
        Continu c(dossier.filePath(QStringLiteral("n.csv")));
        c.a.ModeAcq = maAppareilMaitre;
        c.a.graphe.AbscisseMaitre = amIndex;
        for (int i = 0; i <= indiceVecteurMax; ++i)
            c.a.graphe.mondeX.valeur[std::size_t(i)] = i + 1;
        QVERIFY(c.demarre());
        for (int i = 0; i < 2100; ++i)
            c.echantillon(i);
        QCOMPARE(c.a.TexteDuree(), QStringLiteral("2100"));
        QCOMPARE(c.a.graphe.mondeX.valeur[std::size_t(c.a.graphe.NbrePoints - 1)], 2100.0);
    }

    // A name of another of the program's formats is refused before anything is written.
    void autreFormat() {
        QTemporaryDir dossier;
        const QString fichier = dossier.filePath(QStringLiteral("mesures.KW3"));
        Continu c(fichier);
        QVERIFY(!c.demarre());
        QVERIFY(!QFile::exists(fichier));
        QCOMPARE(c.banc.dialogues_->vus.filter(QStringLiteral("tableau .csv ou .txt")).size(), 1);
    }

    // The option lives in the set-up file under keys written only when it is on.
    void configuration() {
        QTemporaryDir dossier;
        const QString tm2 = dossier.filePath(QStringLiteral("c.tm2"));
        BancAcquisition<> banc;
        TAcquisition& a = banc.a();
        a.graphe.NbreVoies = 0;
        QVERIFY(a.SauveConfig(tm2));
        QFile f(tm2);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray sans = f.readAll();
        f.close();
        QVERIFY(!sans.contains("Continu"));
        a.EnregistrementContinu = true;
        a.ContinuTailleMo = 5;
        a.ContinuParJour = true;
        QVERIFY(a.SauveConfig(tm2));
        a.EnregistrementContinu = false;
        a.ContinuTailleMo = 0;
        a.ContinuParJour = false;
        QVERIFY(a.LitConfig(tm2));
        QVERIFY(a.EnregistrementContinu);
        QCOMPARE(a.ContinuTailleMo, 5);
        QVERIFY(a.ContinuParJour);
        a.EnregistrementContinu = false;
        QVERIFY(a.SauveConfig(tm2));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), sans);
    }
};

QTEST_GUILESS_MAIN(TstContinu)
#include "tst_continu.moc"
