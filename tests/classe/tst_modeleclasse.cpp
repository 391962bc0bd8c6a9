// The class view's data fed message by message, without a broker: what it keeps, what it
// counts and drops.
#include "../commun/banc.h"
#include "../commun/sansdroits.h"
#include "base/horloge.h"
#include "classe/modeleclasse.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// Registers TMessageMqtt with Qt's meta-type system so that values of it can be held in a
// QVariant.
Q_DECLARE_METATYPE(TMessageMqtt)

namespace {
// Bench "b1" in "temps" mode with two channels: pH with an empty unit and T in °C. Tests below
// check voies.size() against 2 and voies[1].unite against "°C". In rassemble the CSV header is
// built from the abscissa "t (s)" and these symbols, and the empty unit leaves plain "pH".
const QByteArray description =
    R"({"version":"0.1","banc":"b1","mode":"temps","etat":"en_cours","deltat":1,"duree":60,)"
    R"("abscisse":{"nom":"t","unite":"s"},"voies":[{"appareil":"pH-mètre","symbole":"pH","unite":""},)"
    R"({"appareil":"Thermomètre","symbole":"T","unite":"°C"}]})";

// Every test message is built here with the third field false; only the topic and the payload
// change from one case to the next.
TMessageMqtt message(const QString& sujet, const QByteArray& contenu) {
    return {sujet, contenu, false};
}
} // namespace

// Each test function builds its own TModeleClasse and feeds it through Traite, so no bench or
// counter carries over between them; only the folder set up once in initTestCase is shared.
class TstModeleClasse : public QObject {
    Q_OBJECT
    QTemporaryDir dossier_;

private Q_SLOTS:
    // A cache folder of its own: the class views of tests running alongside keep theirs in
    // the shared one.
    void initTestCase() {
        banc::reglagesPrives(dossier_);
        // Pointing HOME at the temporary folder moves QStandardPaths::CacheLocation under it,
        // since on Unix the cache location is derived from HOME when no cache variable overrides
        // it.
        qputenv("HOME", QFile::encodeName(dossier_.path()));
    }

    // Each row is one bad message sent alone to a fresh model, with the name of the single counter
    // it must raise.
    void rebuts_data() {
        QTest::addColumn<QString>("sujet");
        QTest::addColumn<QByteArray>("contenu");
        QTest::addColumn<QString>("compte");
        QTest::newRow("json tronqué")
            << "telmira/b1/description" << QByteArray("{\"voies\":[") << "malformes";
        QTest::newRow("pas un objet")
            << "telmira/b1/description" << QByteArray("[1,2]") << "malformes";
        // Ten channel objects, even empty ones, are counted as a malformed description.
        QTest::newRow("dix voies")
            << "telmira/b1/description"
            << QByteArray(R"({"voies":[{},{},{},{},{},{},{},{},{},{}]})") << "malformes";
        QTest::newRow("valeur en lettres")
            << "telmira/b1/voie/1/valeur" << QByteArray("sept") << "malformes";
        // Channel numbers 10 and 0 are both refused. The silence test shows that topic voie/1
        // fills voies[0], so numbering starts at 1.
        QTest::newRow("voie 10") << "telmira/b1/voie/10/valeur" << QByteArray("7") << "malformes";
        QTest::newRow("voie 0") << "telmira/b1/voie/0/valeur" << QByteArray("7") << "malformes";
        QTest::newRow("stabilité inconnue")
            << "telmira/b1/voie/1/stabilite" << QByteArray("bof") << "malformes";
        QTest::newRow("échantillon sans index")
            << "telmira/b1/echantillon" << QByteArray(R"({"valeurs":[1]})") << "malformes";
        QTest::newRow("index négatif")
            << "telmira/b1/echantillon" << QByteArray(R"({"index":-3,"valeurs":[1]})")
            << "malformes";
        QTest::newRow("événement inconnu")
            << "telmira/b1/evenement" << QByteArray(R"({"type":"boum"})") << "malformes";
        QTest::newRow("connexion inconnue")
            << "telmira/b1/connexion" << QByteArray("peut-être") << "malformes";
        // A payload one byte over tailleMaxMessage is counted only as tropGrands, although spaces
        // are not JSON either. The check that total() is 1 shows the size test comes before any
        // parsing.
        QTest::newRow("trop grand")
            << "telmira/b1/description" << QByteArray(TModeleClasse::tailleMaxMessage + 1, ' ')
            << "tropGrands";
        QTest::newRow("sujet inconnu")
            << "telmira/b1/commande" << QByteArray("acquerir") << "sujetsInconnus";
        // Topics outside the "telmira/" prefix, or with nothing after the bench name, go to
        // sujetsInconnus.
        QTest::newRow("hors préfixe") << "autre/b1/description" << description << "sujetsInconnus";
        QTest::newRow("sans fin") << "telmira/b1" << description << "sujetsInconnus";
        // "+" and "#" are MQTT wildcard characters. An empty name and a name of 65 characters are
        // refused too, so accepted names are at most 64 characters long.
        QTest::newRow("plus") << "telmira/b+1/description" << description << "nomsInterdits";
        QTest::newRow("dièse") << "telmira/#b/description" << description << "nomsInterdits";
        QTest::newRow("vide") << "telmira//description" << description << "nomsInterdits";
        QTest::newRow("nom trop long")
            << QStringLiteral("telmira/%1/description").arg(QString(65, QLatin1Char('x')))
            << description << "nomsInterdits";
    }
    // The hash maps each column name to its counter, so the row's name picks the counter that must
    // be 1. total() at 1 proves that no other counter moved. Whatever bench entries exist, none
    // may have become described.
    void rebuts() {
        QFETCH(QString, sujet);
        QFETCH(QByteArray, contenu);
        QFETCH(QString, compte);
        TModeleClasse m;
        m.Traite({message(sujet, contenu)});
        const TRebuts& r = m.rebuts();
        const QHash<QString, qint64> comptes{{"malformes", r.malformes},
                                             {"tropGrands", r.tropGrands},
                                             {"sujetsInconnus", r.sujetsInconnus},
                                             {"nomsInterdits", r.nomsInterdits}};
        QCOMPARE(comptes.value(compte), 1);
        QCOMPARE(r.total(), 1);
        for (const TBanc& b : m.bancs())
            QVERIFY(!b.decrit);
        QVERIFY(r.Texte().contains(QStringLiteral("Messages ignorés : 1")));
    }

    // Samples sent again after a reconnection, taken back (undo), or from a new run.
    void echantillons() {
        TModeleClasse m;
        const QString s = QStringLiteral("telmira/b1/echantillon");
        // Builds a sample whose abscissa is twice its index, so index 2 gives the abscissa 4.0
        // checked below.
        const auto e = [](int i, const char* valeurs) {
            return QStringLiteral(R"({"index":%1,"abscisse":%2,"valeurs":%3})")
                .arg(i)
                .arg(i * 2)
                .arg(valeurs)
                .toUtf8();
        };
        m.Traite({message(QStringLiteral("telmira/b1/description"), description),
                  message(s, e(0, "[7.0,21.5]")), message(s, e(1, "[null,21.6]")),
                  message(s, e(1, "[7.1,21.6]")), message(s, e(0, "[7.0,21.5]")),
                  message(s, e(2, "[7.2,21.7]"))});
        QCOMPARE(m.bancs().size(), 1);
        const TBanc& b = m.bancs().first();
        QVERIFY(b.decrit);
        QCOMPARE(b.voies.size(), 2);
        QCOMPARE(b.voies[1].unite, QStringLiteral("°C"));
        QCOMPARE(b.nombreEchantillons, 3);
        QList<TEchantillonRecu> gardes = m.Echantillons(QStringLiteral("b1"));
        QCOMPARE(gardes.size(), 3);
        QVERIFY(std::isnan(gardes[1].valeurs[0]));
        QCOMPARE(gardes[2].abscisse, 4.0);
        // "remplaces" from index 1 drops every kept sample at or after that index, leaving only
        // index 0. The new index 1 is then accepted with 8, and the count and the curve follow it.
        m.Traite(
            {message(QStringLiteral("telmira/b1/evenement"), R"({"type":"remplaces","depuis":1})"),
             message(s, e(1, "[8,22]"))});
        gardes = m.Echantillons(QStringLiteral("b1"));
        QCOMPARE(gardes.size(), 2);
        QCOMPARE(gardes[1].valeurs[0], 8.0);
        QCOMPARE(m.bancs().first().nombreEchantillons, 2);
        QCOMPARE(m.bancs().first().courbe().last().valeurs[0], 8.0);
        // "debut" empties the samples, the count and the curve of the bench. The payload
        // "hors_ligne" on the connexion topic clears enLigne.
        m.Traite({message(QStringLiteral("telmira/b1/evenement"), R"({"type":"debut"})"),
                  message(QStringLiteral("telmira/b1/connexion"), "hors_ligne")});
        QCOMPARE(m.bancs().first().nombreEchantillons, 0);
        QVERIFY(m.Echantillons(QStringLiteral("b1")).isEmpty());
        QVERIFY(m.bancs().first().courbe().isEmpty());
        QVERIFY(!m.bancs().first().enLigne);
        QCOMPARE(m.rebuts().total(), 0);
    }

    // Thousands of bench names cannot make the view grow without bound.
    void bancsLimites() {
        TModeleClasse m;
        QList<TMessageMqtt> lot;
        // maxBancs + 500 distinct bench names in one batch. The model stops at maxBancs, and each
        // of the 500 extra names is counted once in tropNombreux.
        for (int i = 0; i < TModeleClasse::maxBancs + 500; ++i)
            lot << message(QStringLiteral("telmira/b%1/description").arg(i), description);
        m.Traite(lot);
        QCOMPARE(m.bancs().size(), TModeleClasse::maxBancs);
        QCOMPARE(m.rebuts().tropNombreux, 500);
    }

    // A long run: every sample on disk, in a folder only its owner reads and that goes with the
    // model; in memory only the curve, thinned to a bounded size that still spans the run.
    void longueMesure() {
        constexpr int n = 20000;
        QString dossier;
        {
            TModeleClasse m;
            QList<TMessageMqtt> lot{message(QStringLiteral("telmira/b1/description"), description)};
            // Sample i has abscissa i and values [i % 7, 1], so any index can be checked from its
            // own number: 12345 % 7 is 4.
            for (int i = 0; i < n; ++i)
                lot << message(QStringLiteral("telmira/b1/echantillon"),
                               QStringLiteral(R"({"index":%1,"abscisse":%1,"valeurs":[%2,1]})")
                                   .arg(i)
                                   .arg(i % 7)
                                   .toUtf8());
            m.Traite(lot);
            const TBanc& b = m.bancs().first();
            QCOMPARE(b.nombreEchantillons, n);
            // The overview curve stays between half of maxApercu and maxApercu after 20000
            // samples. Its first and last points are still index 0 and index n - 1.
            QVERIFY(b.apercu.size() <= TModeleClasse::maxApercu);
            QVERIFY(b.apercu.size() >= TModeleClasse::maxApercu / 2);
            QCOMPARE(b.courbe().first().index, 0);
            QCOMPARE(b.courbe().last().index, n - 1);
            // Echantillons gives back all 20000 samples, not just the thinned curve, so they are
            // read from the folder on disk.
            const QList<TEchantillonRecu> gardes = m.Echantillons(QStringLiteral("b1"));
            QCOMPARE(gardes.size(), n);
            QCOMPARE(gardes[12345].valeurs[0], double(12345 % 7));
            QTemporaryDir sortie;
            QCOMPARE(m.Rassemble(sortie.path()).size(), 1);
            QFile csv(sortie.filePath(QStringLiteral("b1.csv")));
            QVERIFY(csv.open(QIODevice::ReadOnly));
            // One line per sample plus the header line: 20001 newlines.
            QCOMPARE(csv.readAll().count('\n'), n + 1);

            const QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
            const QStringList prives = cache.entryList({QStringLiteral("classe-*")}, QDir::Dirs);
            // Exactly one classe-* folder exists: the folders of models from earlier test
            // functions have already gone with those models.
            QCOMPARE(prives.size(), 1);
            dossier = cache.filePath(prives.first());
            // 0x0077 covers every group and other permission bit in QFileDevice::Permissions, so
            // none of them may be set on the folder.
            QCOMPARE(QFileInfo(dossier).permissions() & 0x0077, QFileDevice::Permissions());
        }
        // The model left scope at the closing brace, and its folder went with it.
        QVERIFY(!QFileInfo::exists(dossier));
    }

    // A view killed with its samples on disk: the next view to keep samples removes its folder,
    // and only those whose view is gone.
    void dossierAbandonne() {
        const QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        for (const char* nom : {"classe-mort", "classe-vif", "classe-sans"})
            QVERIFY(cache.mkpath(QLatin1String(nom)));
        QLockFile vif(cache.filePath(QStringLiteral("classe-vif/verrou")));
        QVERIFY(vif.tryLock(0));
        // The lock of a process that has ended.
        QProcess fini;
        // "true" exits at once. Its pid, taken before it finishes, then names a process that no
        // longer runs.
        fini.start(QStringLiteral("true"), {});
        QVERIFY(fini.waitForStarted());
        const qint64 pid = fini.processId();
        QVERIFY(fini.waitForFinished());
        const QString mort = cache.filePath(QStringLiteral("classe-mort/verrou"));
        QByteArray contenu;
        {
            QLockFile modele(mort);
            QVERIFY(modele.tryLock(0));
            QFile f(mort);
            QVERIFY(f.open(QIODevice::ReadOnly));
            contenu = f.readAll();
        }
        // The text up to the first newline is replaced by the finished process's pid. The lock now
        // names a dead process, which QLockFile treats as stale.
        contenu.replace(0, contenu.indexOf('\n'), QByteArray::number(pid));
        QFile f(mort);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(contenu) == contenu.size());
        f.close();

        // A sample alone, without a description, creates bench b1 and makes the model keep samples
        // on disk; that is what sets off the clean-up.
        TModeleClasse m;
        m.Traite(
            {message(QStringLiteral("telmira/b1/echantillon"), R"({"index":0,"valeurs":[1]})")});
        QCOMPARE(m.bancs().first().nombreEchantillons, 1);
        const QStringList restes = cache.entryList({QStringLiteral("classe-*")}, QDir::Dirs);
        QVERIFY(!restes.contains(QStringLiteral("classe-mort")));
        QVERIFY(restes.contains(QStringLiteral("classe-vif")));
        QVERIFY(restes.contains(QStringLiteral("classe-sans")));
        // The three folders left are the live one, the unlocked one, and the model's own new
        // folder.
        QCOMPARE(restes.size(), 3);
        // The lock is released and the two folders left are removed, so later tests find no
        // foreign classe-* folder in the cache.
        vif.unlock();
        for (const char* nom : {"classe-vif", "classe-sans"})
            QVERIFY(QDir(cache.filePath(QLatin1String(nom))).removeRecursively());
    }

    // A folder that cannot be written is said once, in French; the tiles still count.
    void dossierInterdit() {
        // The same model gets two samples. The text is returned only if both were still counted
        // and the signal's text, added up over every emission, equals erreurEchantillons(). A
        // second emission would double the text and fail that match.
        const auto essai = [] {
            TModeleClasse m;
            QString vu;
            QObject::connect(&m, &TModeleClasse::echantillonsPerdus,
                             [&vu](const QString& t) { vu += t; });
            for (int i = 0; i < 2; ++i)
                m.Traite(
                    {message(QStringLiteral("telmira/b1/echantillon"),
                             QStringLiteral(R"({"index":%1,"valeurs":[1]})").arg(i).toUtf8())});
            return m.bancs().first().nombreEchantillons == 2 && vu == m.erreurEchantillons()
                       ? vu
                       : QStringLiteral("non signalé");
        };
        // Root writes anywhere: the folder is refused to "nobody"; another user gets a read-only
        // one.
        QString texte;
        if (::geteuid() == 0) {
            texte = banc::sansDroits(essai);
        } else {
            const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
            QVERIFY(QDir().mkpath(cache));
            // With the owner's write bit removed, no folder can be created inside the cache. The
            // bits are put back afterwards for the tests that follow.
            QFile::setPermissions(cache, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            texte = essai();
            QFile::setPermissions(cache, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);
        }
        QVERIFY2(texte.startsWith(QStringLiteral("Les échantillons reçus ne peuvent pas être "
                                                 "gardés")),
                 qPrintable(texte));
    }

    void silence() {
        // A manual clock replaces the process clock so time moves only through avance(). The
        // previous clock is put back at the end.
        auto h = std::make_unique<HorlogeManuelle>();
        HorlogeManuelle* horlogeTest = h.get();
        auto ancienne = installeHorloge(std::move(h));
        TModeleClasse m;
        m.Traite({message(QStringLiteral("telmira/b1/description"), description),
                  message(QStringLiteral("telmira/b1/voie/1/valeur"), "7.01"),
                  message(QStringLiteral("telmira/b1/voie/2/stabilite"), "muette")});
        const TBanc& b = m.bancs().first();
        // Topic voie/1 fills voies[0]. Its fresh value makes channel 0 not silent, while "muette"
        // on voie/2 marks channel 1 silent straight away.
        QCOMPARE(b.voies[0].valeur, 7.01);
        QVERIFY(!b.muette(0, horlogeTest->millisecondes()));
        QVERIFY(b.muette(1, horlogeTest->millisecondes()));
        // Once silenceMs + 1 ms have passed without a new value, channel 0 counts as silent too.
        horlogeTest->avance(TModeleClasse::silenceMs + 1);
        QVERIFY(b.muette(0, horlogeTest->millisecondes()));
        installeHorloge(std::move(ancienne));
    }

    void rassemble() {
        TModeleClasse m;
        // b1 gets two samples, the first with a null temperature. b2 is only described and never
        // gets a sample.
        m.Traite({message(QStringLiteral("telmira/b1/description"), description),
                  message(QStringLiteral("telmira/b1/echantillon"),
                          R"({"index":0,"abscisse":0,"valeurs":[7.5,null]})"),
                  message(QStringLiteral("telmira/b1/echantillon"),
                          R"({"index":1,"abscisse":1,"valeurs":[7.25,21.5]})"),
                  message(QStringLiteral("telmira/b2/description"), description)});
        QTemporaryDir sortie;
        const QStringList ecrits = m.Rassemble(sortie.path());
        // Only b1.csv is written: a bench with no samples gets no file.
        QCOMPARE(ecrits, QStringList{sortie.filePath(QStringLiteral("b1.csv"))});
        QFile f(ecrits.first());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Fields are separated by ";" and the header cells are quoted, as "symbol (unit)" or the
        // bare symbol when the unit is empty. A null value becomes an empty field, and numbers are
        // written in their shortest form (7.5, 7.25).
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral("\"t (s)\";\"pH\";\"T (°C)\"\n0;7.5;\n1;7.25;21.5\n"));
        // The source holds `..\a:b`. The backslash and the colon become underscores, and this
        // name, which starts with a dot, also gets a leading underscore before ".csv" is added.
        QCOMPARE(TModeleClasse::NomFichier(QStringLiteral("..\\a:b")),
                 QStringLiteral("_.._a_b.csv"));
    }
};

// A QCoreApplication is enough because no window is used in these tests.
QTEST_GUILESS_MAIN(TstModeleClasse)
#include "tst_modeleclasse.moc"
