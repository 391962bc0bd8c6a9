// A bench publishing to a real mosquitto broker: the recorder without a window against the
// instrument simulator, a subscriber as any MQTT tool would be, and the class view's data.
#include "../commun/bancacquisition.h"
#include "../commun/courtier.h"
#include "base/dialogues.h"
#include "classe/modeleclasse.h"
#include "classe/publication.h"
#include "display/fenetreclasse.h"
#include "exchange/clientmqtt.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <numeric>

namespace {
// The path of the program under test comes from the TELMIRA_PROGRAMME macro, and the demonstration
// set-up below from TELMIRA_DEMO.
const QString programme = QStringLiteral(TELMIRA_PROGRAMME);

// The demonstration set-up (pH, conductivity, temperature), a sample every 2 s for `duree` s.
QByteArray configuration(int duree) {
    // If the file cannot be read an empty set-up is returned. If it holds no "Duree=300" text, the
    // duration is left unchanged.
    QFile demo(QStringLiteral(TELMIRA_DEMO));
    if (!demo.open(QIODevice::ReadOnly)) return {};
    QByteArray octets = demo.readAll();
    octets.replace("Duree=300", "Duree=" + QByteArray::number(duree));
    return octets;
}

TConnexionMqtt connexionDe(const Courtier& c, const QString& fichierCA = {}) {
    TConnexionMqtt connexion;
    // The parse result is ignored because the broker's own address is expected to parse. fichierCA
    // is set afterwards so the TLS test can pass its authority file.
    [[maybe_unused]] const bool lue = LitAdresseMqtt(c.adresse(), connexion);
    connexion.fichierCA = fichierCA;
    return connexion;
}

// Every message a subscriber got, in order.
struct Abonne {
    // A non-empty id also switches on the client's second constructor argument. courtierRedemarre
    // relies on that for its subscriber "professeur".
    explicit Abonne(const TConnexionMqtt& connexion, const QString& id = {})
        : client(id, !id.isEmpty()) {
        // The handler is connected, and the subscription to all of telmira/# at QoS 1 is
        // requested, before Connecte, so no batch arriving on connection can be missed.
        QObject::connect(&client, &TClientMqtt::messagesRecus, &client,
                         [this](const QList<TMessageMqtt>& lot) { recus += lot; });
        client.Abonne(QStringLiteral("telmira/#"), 1);
        client.Connecte(connexion);
    }
    explicit Abonne(const Courtier& c, const QString& id = {}) : Abonne(connexionDe(c), id) {}
    // Payloads received on exactly this topic, in arrival order.
    [[nodiscard]] QList<QByteArray> sur(const QString& sujet) const {
        QList<QByteArray> l;
        for (const TMessageMqtt& m : recus)
            if (m.sujet == sujet) l << m.contenu;
        return l;
    }
    [[nodiscard]] QList<int> indices() const {
        QList<int> l;
        for (const QByteArray& e : sur(QStringLiteral("telmira/paillasse-3/echantillon")))
            l << QJsonDocument::fromJson(e).object().value(QStringLiteral("index")).toInt(-1);
        return l;
    }
    [[nodiscard]] QList<QJsonObject> evenements() const {
        QList<QJsonObject> l;
        for (const QByteArray& e : sur(QStringLiteral("telmira/paillasse-3/evenement")))
            l << QJsonDocument::fromJson(e).object();
        return l;
    }
    TClientMqtt client;
    QList<TMessageMqtt> recus;
};
} // namespace

class TstPublication : public QObject {
    Q_OBJECT
    QTemporaryDir dossier_;
    // The instrument simulator runs for the whole test case and serves the three serial links com1
    // to com3 in the temporary folder.
    QProcess simulateur_;

    [[nodiscard]] QString chemin(const QString& nom) const { return dossier_.filePath(nom); }

    [[nodiscard]] QProcessEnvironment environnement() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // TELMIRA_COM1 to TELMIRA_COM50 first all point at /nonexistent, then the first three are
        // redirected to the simulator's links. The recorder can therefore reach only those three.
        for (int n = 1; n <= 50; ++n)
            env.insert(QStringLiteral("TELMIRA_COM%1").arg(n), QStringLiteral("/nonexistent"));
        for (int n = 1; n <= 3; ++n)
            env.insert(QStringLiteral("TELMIRA_COM%1").arg(n),
                       chemin(QStringLiteral("com%1").arg(n)));
        // Settings, data, state and HOME all go under the temporary folder. The TLS test writes
        // the recorder's settings file under this XDG_CONFIG_HOME.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), chemin(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), chemin(QStringLiteral("donnees")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), chemin(QStringLiteral("etat")));
        env.insert(QStringLiteral("HOME"), dossier_.path());
        return env;
    }

    // The recorder publishing as bench "paillasse-3".
    void enregistre(QProcess& p, const Courtier& c, int duree) {
        // The set-up file is rewritten on each call with the duration asked for, so one run's
        // duration does not leak into the next.
        QFile tm2(chemin(QStringLiteral("essai.tm2")));
        QVERIFY(tm2.open(QIODevice::WriteOnly));
        tm2.write(configuration(duree));
        tm2.close();
        p.setProcessEnvironment(environnement());
        p.start(programme, {"--enregistre", chemin("essai.tm2"), "--sortie", chemin("essai.csv"),
                            "--publie", c.adresse(), "--banc", "paillasse-3"});
        QVERIFY(p.waitForStarted());
    }

private Q_SLOTS:
    void initTestCase() {
        banc::reglagesPrives(dossier_);
        // Three devices: a pH ramp on com1, a constant conductivity of 1.25 on com2 with its own
        // period, and a constant 21.5 °C on com3. enregistreurPublie expects that 21.5 as the last
        // temperature.
        simulateur_.start(QStringLiteral(TELMIRA_SIMULATEUR),
                          {"--appareil", "CONSORT C3010 (pH)",
                           "--lien",     chemin("com1"),
                           "-s",         "rampe:4,0.01",
                           "--appareil", "CONSORT C3010 auto (mS)",
                           "--lien",     chemin("com2"),
                           "-s",         "constante:1.25",
                           "--periode",  "1000",
                           "--appareil", "Hanna HI 9032 (T)",
                           "--lien",     chemin("com3"),
                           "-s",         "constante:21.5"});
        QVERIFY(simulateur_.waitForStarted());
        QVERIFY(banc::simulateurPret(simulateur_));
    }
    void cleanupTestCase() {
        // The simulator is asked to stop and given up to 3 s to exit.
        simulateur_.terminate();
        simulateur_.waitForFinished(3000);
    }

    void adresses_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<bool>("valide");
        QTest::addColumn<QString>("hote");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("tls");
        QTest::newRow("complète") << "mqtt://salle12:1884" << true << "salle12" << 1884 << false;
        QTest::newRow("sans port") << "mqtt://10.0.0.2" << true << "10.0.0.2" << 1883 << false;
        QTest::newRow("sans schéma") << "salle12:2000" << true << "salle12" << 2000 << false;
        QTest::newRow("tls") << "mqtts://salle12" << true << "salle12" << 8883 << true;
        QTest::newRow("autre schéma") << "http://salle12" << false << "" << 0 << false;
        QTest::newRow("chemin") << "mqtt://salle12/x" << false << "" << 0 << false;
        QTest::newRow("vide") << "" << false << "" << 0 << false;
    }
    void adresses() {
        QFETCH(QString, texte);
        QFETCH(bool, valide);
        TConnexionMqtt c;
        QCOMPARE(LitAdresseMqtt(texte, c), valide);
        // Host, port and TLS are compared only for valid rows.
        if (!valide) return;
        QFETCH(QString, hote);
        QFETCH(int, port);
        QFETCH(bool, tls);
        QCOMPARE(c.hote, hote);
        QCOMPARE(c.port, port);
        QCOMPARE(c.tls, tls);
    }

    // From 1 to 40 benches the tiles fill a 16:10 screen without an empty row,
    // and none gets thinner than a quarter of its height.
    void grille() {
        for (int n = 1; n <= 40; ++n) {
            const QSize g = TTuilesClasse::Grille(n, 1600, 1000);
            // The first check makes sure there are enough cells for n tiles. The second makes sure
            // that one row fewer would be too few, so no row is left empty.
            QVERIFY2(g.width() * g.height() >= n, qPrintable(QString::number(n)));
            QVERIFY2(g.width() * (g.height() - 1) < n, qPrintable(QString::number(n)));
            // Tile width (1600 / columns) must be at least a quarter of tile height (1000 / rows).
            QVERIFY(1600.0 / g.width() >= 0.25 * 1000.0 / g.height());
        }
        // Zero benches give an empty grid.
        QCOMPARE(TTuilesClasse::Grille(0, 1600, 1000), QSize(0, 0));
    }

    // Description, live values, samples and events as documented, seen by a plain subscriber,
    // by the class view's data and in its window; bad input sent alongside is counted.
    void enregistreurPublie() {
        Courtier courtier;
        QVERIFY(courtier.demarre());
        Abonne abonne(courtier);
        TModeleClasse modele;
        TFenetreClasse fenetre(modele);
        const TConnexionMqtt connexion = connexionDe(courtier);
        modele.Ecoute(connexion);
        QVERIFY(banc::attend([&] { return abonne.client.connecte() && modele.connecte(); }, 10000));

        // An intruder publishes three bad messages before the recorder starts. Invalid JSON,
        // 100000 bytes and the unknown topic "ordre" must each raise one counter, checked further
        // down, and nothing else.
        TClientMqtt intrus(QString{});
        intrus.Connecte(connexion);
        QVERIFY(banc::attend([&] { return intrus.connecte(); }, 10000));
        intrus.Publie(QStringLiteral("telmira/x/description"), "{pas du json", 1);
        intrus.Publie(QStringLiteral("telmira/x/description"), QByteArray(100000, 'x'), 1);
        intrus.Publie(QStringLiteral("telmira/x/ordre"), "stop", 1);

        QProcess p;
        enregistre(p, courtier, 6);
        // Up to 60 s for the 6 s run. On failure the recorder's error output is shown.
        QVERIFY2(p.waitForFinished(60000), p.readAllStandardError().constData());
        QCOMPARE(p.exitCode(), 0);
        // The recorder's last word on leaving is "hors_ligne" on its connexion topic. Waiting for
        // it makes sure everything it published has arrived.
        QVERIFY(banc::attend([&] {
            return !abonne.sur("telmira/paillasse-3/connexion").isEmpty() &&
                   abonne.sur("telmira/paillasse-3/connexion").last() == "hors_ligne";
        }));

        const QJsonObject d =
            QJsonDocument::fromJson(abonne.sur("telmira/paillasse-3/description").last()).object();
        QCOMPARE(d.value("mode").toString(), QStringLiteral("temps"));
        // The demonstration set-up takes a sample every 2 s.
        QCOMPARE(d.value("deltat").toInt(), 2);
        QVERIFY(d.value("duree").toInt() >= 6);
        const QJsonArray voies = d.value("voies").toArray();
        QCOMPARE(voies.size(), 3);
        QCOMPARE(voies[0].toObject().value("appareil").toString(),
                 QStringLiteral("CONSORT C3010 (pH)"));
        QCOMPARE(voies[2].toObject().value("unite").toString(), QStringLiteral("°C"));

        const QList<QByteArray> temperatures = abonne.sur("telmira/paillasse-3/voie/3/valeur");
        QVERIFY(!temperatures.isEmpty());
        QCOMPARE(temperatures.last().toDouble(), 21.5);
        QVERIFY(!abonne.sur("telmira/paillasse-3/voie/3/stabilite").isEmpty());

        const QList<int> indices = abonne.indices();
        QVERIFY(indices.size() >= 3);
        // Sample indices start at 0 and have no gaps or repeats.
        for (int i = 0; i < indices.size(); ++i)
            QCOMPARE(indices[i], i);
        const QList<QJsonObject> evenements = abonne.evenements();
        QVERIFY(!evenements.isEmpty());
        QVERIFY(std::any_of(evenements.begin(), evenements.end(), [](const QJsonObject& e) {
            return e.value("type").toString() == QLatin1String("debut");
        }));
        QCOMPARE(evenements.last().value("type").toString(), QStringLiteral("fin"));
        // The closing "fin" event carries the number of samples, which must match what the
        // subscriber received.
        QCOMPARE(evenements.last().value("echantillons").toInt(), indices.size());

        QVERIFY(banc::attend(
            [&] { return !modele.bancs().isEmpty() && !modele.bancs().last().enLigne; }));
        const TBanc& b = modele.bancs().last();
        QCOMPARE(b.nom, QStringLiteral("paillasse-3"));
        QCOMPARE(b.nombreEchantillons, indices.size());
        QCOMPARE(b.voies[2].valeur, 21.5);
        QCOMPARE(modele.rebuts().malformes, 1);
        QCOMPARE(modele.rebuts().tropGrands, 1);
        QCOMPARE(modele.rebuts().sujetsInconnus, 1);

        // The window draws the bench, and its samples can be gathered.
        fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        // Calling update() must lead to a repaint, which emits rafraichies; the spy waits up to 3
        // s for it.
        QSignalSpy dessins(&fenetre.tuiles(), &TTuilesClasse::rafraichies);
        fenetre.tuiles().update();
        QVERIFY(dessins.wait(3000));
        // Scripted dialogs answer the folder question with the temporary folder, so Rassemble
        // writes there without a real dialog. The previous dialogs are put back afterwards.
        auto scripts = std::make_unique<DialoguesScriptes>();
        DialoguesScriptes* reponses = scripts.get();
        auto anciens = installeDialogues(std::move(scripts));
        reponses->fichiers << dossier_.path();
        fenetre.Rassemble();
        QVERIFY(QFile::exists(chemin(QStringLiteral("paillasse-3.csv"))));
        installeDialogues(std::move(anciens));
    }

    // Leaving waits for every QoS 1 message to be acknowledged, however many QoS 0 ones (live
    // values) went with them: they are sent, not acknowledged, and must not count.
    void departSansPerte() {
        Courtier courtier;
        QVERIFY(courtier.demarre());
        Abonne abonne(courtier);
        TClientMqtt banc(QString{});
        banc.Connecte(connexionDe(courtier));
        QVERIFY(banc::attend([&] { return abonne.client.connecte() && banc.connecte(); }, 10000));
        constexpr int n = 300;
        // Each round sends two live values without a QoS argument and one sample at QoS 1. That
        // makes 600 messages that are never acknowledged and 300 that must be.
        for (int i = 0; i < n; ++i) {
            banc.Publie(QStringLiteral("telmira/b/voie/1/valeur"), QByteArray::number(i));
            banc.Publie(QStringLiteral("telmira/b/voie/2/valeur"), QByteArray::number(i));
            banc.Publie(QStringLiteral("telmira/b/echantillon"), QByteArray::number(i), 1);
        }
        // Leaving waits up to 10 s for the acknowledgements. Afterwards nothing may still be
        // pending, and the subscriber must have exactly 300 samples.
        banc.Deconnecte(10000);
        QVERIFY(banc::attend([&] { return abonne.sur("telmira/b/echantillon").size() >= n; }));
        QCOMPARE(abonne.sur("telmira/b/echantillon").size(), n);
        QCOMPARE(banc.enAttente(), 0);
    }

    // A continuous run past the store's size: every sample reaches the class once, numbered in
    // the run, and the class view keeps them all.
    void continuPublie() {
        Courtier courtier;
        QVERIFY(courtier.demarre());
        Abonne abonne(courtier);
        QVERIFY(banc::attend([&] { return abonne.client.connecte(); }, 10000));
        // The acquisition runs inside the test with its own clock. A single pH channel is used in
        // time mode, with continuous recording to a fixed file and no file question.
        BancAcquisition<> b;
        TAcquisition& a = b.a();
        Tappareil pH;
        pH.SymboleGrandeur = QStringLiteral("pH");
        b.prepare({&pH}, maTemps);
        a.EnregistrementContinu = true;
        a.ChoixFichierContinu = false;
        a.FichierContinu = chemin(QStringLiteral("continu.csv"));
        // Publication is started before continuous recording, so the first point recorded is
        // already published.
        TPublicationClasse publication(a, {connexionDe(courtier), QStringLiteral("paillasse-3")});
        publication.Demarre();
        QVERIFY(a.DemarreContinu());
        a.InstantDebut = heureDuJour();
        a.SetEtatAcq(eaEnCours);
        constexpr int total = 2100;
        // Values cycle through 0.0 to 9.9. The clock moves 1000 ms per point, so 2100 points span
        // 2100 s of run.
        for (int i = 0; i < total; ++i) {
            pH.ValeurCourante = i % 100 / 10.0;
            a.EnregistrePoint();
            b.horloge_->avance(1000);
        }
        a.Termine();
        // Up to 10 s to deliver what is pending before stopping.
        publication.Arrete(10000);
        QVERIFY(banc::attend([&] {
            const auto e = abonne.evenements();
            return !e.isEmpty() && e.last().value("type").toString() == QLatin1String("fin");
        }));
        QCOMPARE(abonne.evenements().last().value("echantillons").toInt(), total);
        QList<int> attendus(total);
        std::iota(attendus.begin(), attendus.end(), 0);
        // Comparing the whole list proves that each index from 0 to 2099 arrived once and in
        // order.
        QCOMPARE(abonne.indices(), attendus);
        TModeleClasse vue;
        // A new class view fed every message received keeps all 2100 samples.
        vue.Traite(abonne.recus);
        const QList<TEchantillonRecu> gardes = vue.Echantillons(QStringLiteral("paillasse-3"));
        QCOMPARE(gardes.size(), total);
        QCOMPARE(gardes.last().index, total - 1);
    }

    // A bench that vanishes is marked offline by the broker.
    void testament() {
        Courtier courtier;
        QVERIFY(courtier.demarre());
        Abonne abonne(courtier);
        QVERIFY(banc::attend([&] { return abonne.client.connecte(); }, 10000));
        QProcess p;
        // A 60 s run, so the recorder is still publishing when it is killed.
        enregistre(p, courtier, 60);
        QVERIFY(banc::attend([&] { return abonne.indices().size() >= 1; }, 20000));
        // SIGKILL leaves the recorder no chance to publish "hors_ligne" itself. The "hors_ligne"
        // awaited below can only be the message the broker publishes for a client that vanished.
        QCOMPARE(abonne.sur("telmira/paillasse-3/connexion").last(), QByteArray("en_ligne"));
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(5000);
        QVERIFY(banc::attend(
            [&] { return abonne.sur("telmira/paillasse-3/connexion").last() == "hors_ligne"; },
            10000));
    }

    // TLS for real: a broker whose certificate a test authority signed. With that authority's
    // file a bench publishes to a TLS subscriber; with another one it says why, in French.
    void tls() {
        QDir().mkpath(chemin(QStringLiteral("tls")));
        const auto f = [this](const QString& nom) { return chemin(QStringLiteral("tls/") + nom); };
        const auto openssl = [](const QStringList& arguments) {
            QProcess p;
            p.start(QStringLiteral("openssl"), arguments);
            return p.waitForFinished(30000) && p.exitCode() == 0;
        };
        // Elliptic-curve keys on prime256v1, with -nodes so the keys are not encrypted. Both
        // authorities are self-signed and valid 2 days.
        const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        for (const QString& ca : {QStringLiteral("ca"), QStringLiteral("autre-ca")})
            QVERIFY(openssl(QStringList{"req", "-x509", "-days", "2", "-subj", "/CN=" + ca} + ec +
                            QStringList{"-keyout", f(ca + ".key"), "-out", f(ca + ".pem")}));
        QVERIFY(openssl(QStringList{"req", "-subj", "/CN=127.0.0.1"} + ec +
                        QStringList{"-keyout", f("courtier.key"), "-out", f("courtier.csr")}));
        QFile extension(f("ext.cnf"));
        QVERIFY(extension.open(QIODevice::WriteOnly));
        extension.write("subjectAltName=IP:127.0.0.1\n");
        extension.close();
        QVERIFY(openssl({"x509", "-req", "-days", "2", "-in", f("courtier.csr"), "-CA", f("ca.pem"),
                         "-CAkey", f("ca.key"), "-CAcreateserial", "-extfile", f("ext.cnf"), "-out",
                         f("courtier.pem")}));

        Courtier courtier;
        // Encryption must be set before the broker starts.
        courtier.chiffre(f("courtier.pem"), f("courtier.key"));
        QVERIFY(courtier.demarre());
        Abonne abonne(connexionDe(courtier, f("ca.pem")));
        // On failure the broker's log is shown.
        QVERIFY2(banc::attend([&] { return abonne.client.connecte(); }, 10000),
                 courtier.journal().constData());
        // The recorder takes the authority from the settings "Classe".
        const auto reglages = [this](const QString& ca) {
            QDir().mkpath(chemin(QStringLiteral("config/Telmira")));
            QFile conf(chemin(QStringLiteral("config/Telmira/Telmira.conf")));
            QVERIFY(conf.open(QIODevice::WriteOnly));
            // The file is closed, and its content written, when conf leaves scope at the end of
            // the lambda.
            conf.write("[Classe]\nTLS=1\nFichierCA=" + ca.toUtf8() + "\n");
        };
        reglages(f("ca.pem"));
        QProcess p;
        enregistre(p, courtier, 4);
        QVERIFY2(p.waitForFinished(60000), p.readAllStandardError().constData());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(banc::attend([&] { return !abonne.indices().isEmpty(); }, 10000));
        QVERIFY(!abonne.sur(QStringLiteral("telmira/paillasse-3/description")).isEmpty());

        reglages(f("autre-ca.pem"));
        QProcess refuse;
        enregistre(refuse, courtier, 60);
        QByteArray journal;
        // Error output is collected across polls for up to 15 s, because the refusal appears while
        // the recorder keeps trying.
        QVERIFY(banc::attend(
            [&] {
                journal += refuse.readAllStandardError();
                return journal.contains("Certificat du courtier");
            },
            15000));
        // The refusal names the authority file given in the settings.
        QVERIFY2(journal.contains("refusé : il n'est pas signé par l'autorité « " +
                                  f("autre-ca.pem").toUtf8()),
                 journal.constData());
        refuse.kill();
        refuse.waitForFinished(5000);
        // The settings file is removed so the tests that follow run without TLS.
        QFile::remove(chemin(QStringLiteral("config/Telmira/Telmira.conf")));
    }

    // The broker stops mid-run and comes back: a subscriber with a lasting session gets every
    // sample, in order; a sample sent twice carries the same index.
    void courtierRedemarre() {
        Courtier courtier;
        QVERIFY(courtier.demarre());
        auto abonne = std::make_unique<Abonne>(courtier, QStringLiteral("professeur"));
        QVERIFY(banc::attend([&] { return abonne->client.connecte(); }, 10000));
        QProcess p;
        // Long enough for the retries (1, 2, 4, 8, 16 s) to find the broker back.
        enregistre(p, courtier, 45);
        // The broker stops only after at least three samples have arrived, then stays down for 20
        // s.
        QVERIFY(banc::attend([&] { return abonne->indices().size() >= 3; }, 20000));
        courtier.arrete();
        banc::laisse(20000);
        QVERIFY(courtier.demarre());
        // The recorder must still end its 45 s run normally despite the break.
        QVERIFY2(p.waitForFinished(60000), p.readAllStandardError().constData());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(banc::attend(
            [&] {
                const auto e = abonne->evenements();
                return !e.isEmpty() && e.last().value("type").toString() == QLatin1String("fin");
            },
            40000));
        const int n = abonne->evenements().last().value("echantillons").toInt();
        QVERIFY(n >= 10);
        QList<int> vus;
        // Indices not greater than the last one kept are copies sent again and are skipped. Every
        // index kept must equal its position, so no sample is missing or out of order. Example: 0
        // 1 2 2 3 keeps 0 1 2 3.
        for (int i : abonne->indices()) {
            if (!vus.isEmpty() && i <= vus.last()) continue;
            QCOMPARE(i, int(vus.size()));
            vus << i;
        }
        // Every sample counted in the "fin" event was received at least once.
        QCOMPARE(vus.size(), n);
    }
};

// A full QApplication is needed because enregistreurPublie shows a window.
QTEST_MAIN(TstPublication)
#include "tst_publication.moc"
