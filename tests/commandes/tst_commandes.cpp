/*
 * Runs the command server and the command-line client together in one process, and checks answers,
 * exit codes and side effects. `init` starts a fresh `TServeurCommandes` on the private folder for
 * each test. Its macros act on an `Actions` object that logs every call into `journal`. A scripted
 * dialogue object installed once in `initTestCase` records every error box in `boites->vus`. Tests
 * send macros either through `EnvoieMacroCommande` (via `envoie`) or as raw NUL-ended bytes on
 * `QLocalSocket` connections from `connecte`. They then compare the printed answer, the exit code,
 * the journal and the boxes. Further tests cover the socket's permissions and location, replacing
 * a dead socket, the `TServeurLocal`/`TSocketLocal` ends, and file-type registration.
 */
#include "../commun/banc.h"
#include "base/canallocal.h"
#include "base/cp1252.h"
#include "base/dialogues.h"
#include "exchange/clientcommande.h"
#include "exchange/serveurcommandes.h"
#include "exchange/typefichier.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <pwd.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Records what the macros ask for. A set-up loads when its name ends in ".tm2"; a name holding
// "illisible" shows the loader's error box, one holding "exception" throws.
class Actions : public TActionsMacro {
public:
    // The order of the checks matters: a name holding both "exception" and "illisible" throws. A
    // name with neither loads only if it ends in ".tm2", case ignored. So "/x/Essai.TM2" loads,
    // while "/d(1" returns false without any box.
    bool LitConfig(const QString& NomFichier) override {
        journal << QStringLiteral("LitConfig(%1)").arg(NomFichier);
        if (NomFichier.contains(QLatin1String("exception"))) throw std::runtime_error("lecture");
        if (NomFichier.contains(QLatin1String("illisible"))) {
            // This text is both the box and the answer expected by the "boîte du chargeur" row,
            // which then finds it in `boites->vus`.
            dialogues().erreur(QStringLiteral("Erreur lecture ") + NomFichier);
            return false;
        }
        return NomFichier.endsWith(QLatin1String(".tm2"), Qt::CaseInsensitive);
    }
    // Saving always succeeds here, so a refused save can only come from the server's own name
    // check, as for "/tmp/".
    bool SauveConfig(const QString& NomFichier) override {
        journal << QStringLiteral("SauveConfig(%1)").arg(NomFichier);
        return true;
    }
    // Logged as 0 or 1 so the journal tells the macros apart: FOCUS expects "PagePermise(0)" and
    // GETDATA expects "PagePermise(1)".
    void SetPagePermise(bool Permise) override {
        journal << QStringLiteral("PagePermise(%1)").arg(int(Permise));
    }
    void PrendFocus() override { journal << QStringLiteral("Focus"); }
    void DemarreAppelKalvento() override { journal << QStringLiteral("AppelKalvento"); }
    // Cleared in `init`; tests poll it with QTRY because some actions run after the answer has
    // been sent.
    QStringList journal;
};

// The server and `envoie` both use this name; a client given another name, as "absent" in `canal`,
// finds no server.
const QString service = QStringLiteral("essai");
} // namespace

// The command server against the command-line client, in one process: what each macro does,
// what it answers, and what bad callers cannot do.
class TstCommandes : public QObject {
    Q_OBJECT

    QTemporaryDir dossier;
    Actions actions;
    // Non-owning; the object itself is handed to `installeDialogues` in `initTestCase` and is
    // never freed by the tests.
    DialoguesScriptes* boites = nullptr;
    // Recreated in `init` and destroyed in `cleanup`, so each test starts with default hooks and
    // delays.
    std::unique_ptr<TServeurCommandes> serveur;

    // Runs the client as a script would, collecting what it prints into a string. Trimming drops
    // the final newline so answers compare bare. The return value is the client's exit code: 0 for
    // an "ok" answer, 1 for any other answer, as `macros` checks.
    int envoie(const QString& macro, QString* reponse = nullptr) {
        QString sortie;
        QTextStream flux(&sortie);
        const int code = EnvoieMacroCommande(macro, flux, dossier.path(), service, 10000);
        // The stream buffers, so without this flush `sortie` could still be empty.
        flux.flush();
        if (reponse) *reponse = sortie.trimmed();
        return code;
    }
    // Yields null when no connection is made within 2 s; the flood test counts only non-null
    // sockets as refused.
    std::unique_ptr<QLocalSocket> connecte() {
        auto s = std::make_unique<QLocalSocket>();
        s->connectToServer(serveur->nomCanal());
        return s->waitForConnected(2000) ? std::move(s) : nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        banc::reglagesPrives(dossier);
        auto d = std::make_unique<DialoguesScriptes>();
        // Keep a raw pointer before ownership moves; `d` is empty after the call.
        boites = d.get();
        installeDialogues(std::move(d));
    }
    void init() {
        actions.journal.clear();
        boites->vus.clear();
        serveur = std::make_unique<TServeurCommandes>(actions, dossier.path(), service);
        // If the channel cannot be taken, the test function stops here.
        QVERIFY(serveur->Demarre());
    }
    // Closing the channel frees its name for the next `init`.
    void cleanup() { serveur.reset(); }

    // Each row gives the macro sent, the actions the journal must end with, the exact answer, and
    // whether that answer was also shown as a box. Rows whose answer is "ok" expect exit code 0.
    void macros_data() {
        QTest::addColumn<QString>("macro");
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<QString>("reponse");
        QTest::addColumn<bool>("boite");
        const QString ok = QStringLiteral("ok");
        const QString unSeul = QStringLiteral("Un message à la fois SVP");
        QTest::newRow("chargement")
            << "CONFIG|LOAD(/tmp/dosage pH é.tm2)" << QStringList{"LitConfig(/tmp/dosage pH é.tm2)"}
            << ok << false;
        QTest::newRow("casse ignorée, argument tel quel")
            << "file|Load(/x/Essai.TM2)" << QStringList{"LitConfig(/x/Essai.TM2)"} << ok << false;
        // The argument stops at the first ')': "/d(1)/f.tm2" becomes "/d(1". That name lacks
        // ".tm2", so `LitConfig` returns false and the answer names the file without a box.
        QTest::newRow("coupé à la première parenthèse fermante")
            << "FILE|LOAD(/d(1)/f.tm2)" << QStringList{"LitConfig(/d(1)"}
            << "Configuration non chargée : /d(1" << false;
        // A ')' before '(' is not read as a call at all: nothing runs, and the unknown-function
        // answer is also shown as a box.
        QTest::newRow("fermante avant ouvrante")
            << "CONFIG|LOAD)x(" << QStringList{}
            << "Telmira/Quelvane Fonction inconnue : CONFIG|LOAD)x(" << true;
        QTest::newRow("boîte du chargeur")
            << "CONFIG|LOAD(/tmp/illisible.tm2)" << QStringList{"LitConfig(/tmp/illisible.tm2)"}
            << "Erreur lecture /tmp/illisible.tm2" << true;
        // A thrown exception becomes a syntax-error answer and box instead of ending the server.
        QTest::newRow("exception")
            << "CONFIG|LOAD(exception.tm2)" << QStringList{"LitConfig(exception.tm2)"}
            << "Telmira/Quelvane : erreur syntaxe macro DDE" << true;
        QTest::newRow("sauvegarde")
            << "CONFIG|SAVE(essai)" << QStringList{"SauveConfig(essai)"} << ok << false;
        QTest::newRow("sauvegarde fichier")
            << "File|Save(/tmp/b)" << QStringList{"SauveConfig(/tmp/b)"} << ok << false;
        // A path ending in '/' has no file name, so it is refused before `SauveConfig` is reached,
        // and no box is shown.
        QTest::newRow("sauvegarde sans nom")
            << "CONFIG|SAVE(/tmp/)" << QStringList{}
            << "Nom de fichier de configuration manquant : CONFIG|SAVE(/tmp/)" << false;
        QTest::newRow("focus") << "FOCUS" << QStringList{"PagePermise(0)", "Focus"} << ok << false;
        QTest::newRow("focus()") << "focus()" << QStringList{"PagePermise(0)", "Focus"} << ok
                                 << false;
        // A final CR LF is dropped. A CR LF between two macros makes two messages, which are
        // refused with `unSeul`, the same answer an empty macro gets.
        QTest::newRow("saut de ligne final")
            << "FOCUS\r\n"
            << QStringList{"PagePermise(0)", "Focus"} << ok << false;
        QTest::newRow("getdata") << "GETDATA" << QStringList{"PagePermise(1)", "AppelKalvento"}
                                 << ok << false;
        QTest::newRow("deux lignes") << "FOCUS\r\nGETDATA" << QStringList{} << unSeul << true;
        QTest::newRow("vide") << "" << QStringList{} << unSeul << true;
        QTest::newRow("inconnue") << "LOAD(x)" << QStringList{}
                                  << "Telmira/Quelvane Fonction inconnue : LOAD(x)" << true;
    }
    void macros() {
        QFETCH(QString, macro);
        QFETCH(QStringList, journal);
        QFETCH(QString, reponse);
        QFETCH(bool, boite);
        QString recue;
        // The expected exit code is derived from the expected answer.
        QCOMPARE(envoie(macro, &recue), reponse == QLatin1String("ok") ? 0 : 1);
        QCOMPARE(recue, reponse);
        // "GETDATA" starts the acquisition only after answering.
        QTRY_COMPARE(actions.journal, journal);
        // The box, when shown, carries exactly the answer text.
        QCOMPARE(boites->vus.contains(reponse), boite);
    }

    // While `PeutExecuter` returns false, requests wait unanswered. Once it returns true,
    // `Reessaie` runs them in arrival order: a's load before b's focus.
    void attendLaFinDuDialogue() {
        bool dialogueOuvert = true;
        serveur->PeutExecuter = [&] { return !dialogueOuvert; };
        auto a = connecte();
        auto b = connecte();
        QVERIFY(a && b);
        a->write(QByteArray("CONFIG|LOAD(/tmp/a.tm2)") + '\0');
        // What follows a waiting request stays with its sender: the server does not buffer it.
        const qsizetype beaucoup = 8 * 1024 * 1024;
        // b sends a complete FOCUS followed by 8 MiB with no NUL.
        b->write(QByteArray("FOCUS") + '\0' + QByteArray(beaucoup, 'A'));
        banc::laisse(200);
        a->flush();
        b->flush();
        QVERIFY(actions.journal.isEmpty());
        // More than half of b's bytes still unsent shows the server stopped reading b while its
        // FOCUS waited.
        QVERIFY(b->bytesToWrite() > beaucoup / 2);
        dialogueOuvert = false;
        serveur->Reessaie();
        QTRY_COMPARE(actions.journal,
                     (QStringList{"LitConfig(/tmp/a.tm2)", "PagePermise(0)", "Focus"}));
        QTRY_VERIFY(a->canReadLine() && b->canReadLine());
        QCOMPARE(a->readLine(), QByteArray("ok\n"));
        QCOMPARE(b->readLine(), QByteArray("ok\n"));
        QTRY_VERIFY(b->canReadLine());
        // Once FOCUS has run, the server reads the rest, finds no NUL within the limit, and
        // refuses it.
        QVERIFY(b->readLine().startsWith("Commande trop longue"));
    }

    void demandesMalFormees() {
        // A caller that sends several requests and leaves: each one still runs, in order, the
        // set-up asked by "GETDATA" before the next macro.
        {
            auto s = connecte();
            // The length is given explicitly because the bytes contain NULs, which would end a
            // plain C-string copy.
            s->write(QByteArray("GETDATA\0CONFIG|SAVE(x)\0", 24));
            // The socket is destroyed at the end of the block, before any answer is read.
            s->flush();
        }
        QTRY_COMPARE(actions.journal,
                     (QStringList{"PagePermise(1)", "AppelKalvento", "SauveConfig(x)"}));

        // Binary junk: one answer per NUL, each on one line.
        auto junk = connecte();
        QByteArray octets(8192, '\0');
        // A fixed seed makes the junk, and so the number of NULs, the same on every run.
        QRandomGenerator alea(1234);
        for (char& o : octets)
            o = char(alea.bounded(256));
        // Each NUL ends one request, and empty ones count, so this is the number of answer lines
        // to wait for.
        const qsizetype nuls = octets.count('\0');
        junk->write(octets);
        QByteArrayList lignes;
        QVERIFY(banc::attend([&] {
            while (junk->canReadLine())
                lignes << junk->readLine();
            return lignes.size() == nuls;
        }));
        for (const QByteArray& l : lignes)
            QVERIFY(l.size() > 1 && l.indexOf('\n') == l.size() - 1);

        // Megabytes without a NUL: refused once one request's worth has come, connection closed.
        auto gros = connecte();
        gros->write(QByteArray(4 * 1024 * 1024, 'A'));
        // All 4 MiB leaving the client means the server kept draining the connection until it
        // answered.
        QTRY_VERIFY(gros->bytesToWrite() == 0 && gros->canReadLine());
        // The answer is encoded in CP1252, so it is decoded before comparing the accented text.
        QCOMPARE(depuisCp1252(gros->readLine()), QStringLiteral("Commande trop longue, refusée\n"));

        // A request that never ends is refused after a silence.
        serveur->delaiInactiviteMs = 200;
        // Both delays are shortened so an unfinished "FOCUS" with no NUL is answered and closed
        // within the test's timeouts.
        serveur->delaiAbandonMs = 200;
        auto incomplet = connecte();
        incomplet->write("FOCUS");
        QTRY_VERIFY(incomplet->canReadLine());
        QVERIFY(
            depuisCp1252(incomplet->readLine()).startsWith(QStringLiteral("Commande incomplète")));
        QTRY_COMPARE(incomplet->state(), QLocalSocket::UnconnectedState);

        // A flood of connections: those beyond the limit are refused, with an answer.
        junk.reset();
        banc::laisse(50);
        std::vector<std::unique_ptr<QLocalSocket>> foule;
        // With three times the limit opened, at least twice the limit must end up disconnected.
        for (int i = 0; i < 3 * TServeurCommandes::maxConnexions; ++i)
            foule.push_back(connecte());
        int refusees = 0;
        QVERIFY(banc::attend([&] {
            refusees = 0;
            for (auto& s : foule)
                if (s && s->state() == QLocalSocket::UnconnectedState) ++refusees;
            return refusees >= 2 * TServeurCommandes::maxConnexions;
        }));
        // The last socket opened is among those refused, and it got the refusal text before being
        // closed.
        QVERIFY(foule.back()->readAll().startsWith("Trop de connexions"));
        foule.clear();
        // Nothing of all this keeps the server from serving.
        QTRY_COMPARE(envoie(QStringLiteral("GETDATA")), 0);
        // None of the bad input above reached the exception path.
        QCOMPARE(boites->vus.count(QStringLiteral("Telmira/Quelvane : erreur syntaxe macro DDE")),
                 0);
    }

    // During a run an error only answers its caller; otherwise a caller sending junk gets one
    // box, however many bad requests it sends.
    void boitesBornees() {
        bool enMesure = true;
        // While this returns true, errors only answer their caller; the first request below must
        // leave `boites->vus` empty.
        serveur->EnMesure = [&enMesure] { return enMesure; };
        QString recue;
        QCOMPARE(envoie(QStringLiteral("LOAD(x)"), &recue), 1);
        QCOMPARE(recue, QStringLiteral("Telmira/Quelvane Fonction inconnue : LOAD(x)"));
        QVERIFY(boites->vus.isEmpty());
        enMesure = false;
        auto junk = connecte();
        QByteArray octets;
        for (int i = 0; i < 75; ++i)
            octets += "junk" + QByteArray::number(i) + '\0';
        junk->write(octets);
        int lignes = 0;
        QVERIFY(banc::attend([&] {
            // Stops at an empty line or when no full line is waiting; only non-empty answers
            // count.
            while (junk->canReadLine() && junk->readLine().size() > 1)
                ++lignes;
            return lignes == 75;
        }));
        // 75 bad requests from one caller yield a single box.
        QCOMPARE(boites->vus.size(), 1);
    }

    void canal() {
        // Only this user can reach it, and a second server does not take it over.
        const QFileInfo info(serveur->nomCanal());
        // No read or write bit for group or others on the socket file.
        QCOMPARE(info.permissions() &
                     (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::Permissions());
        TServeurCommandes second(actions, dossier.path(), service);
        // The live server keeps its name: a second one fails to start, and the first still
        // answers.
        QVERIFY(!second.Demarre());
        QCOMPARE(envoie(QStringLiteral("FOCUS")), 0);

        // A socket left by a copy that crashed is replaced.
        serveur.reset();
        const QByteArray chemin = QFile::encodeName(info.filePath());
        // Binding then closing leaves a socket file with no listener behind it, as a crashed copy
        // would.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un adresse{};
        adresse.sun_family = AF_UNIX;
        qstrncpy(adresse.sun_path, chemin.constData(), sizeof adresse.sun_path);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse), 0);
        ::close(fd);
        // The same second server now starts, taking over the stale name.
        QVERIFY(second.Demarre());
        QCOMPARE(envoie(QStringLiteral("FOCUS")), 0);

        // No copy running: a clear message, and a code a script can test.
        QString reponse;
        QTextStream flux(&reponse);
        // With no server under "absent" the client returns 2, apart from the 0 and 1 of answered
        // macros.
        QCOMPARE(EnvoieMacroCommande(QStringLiteral("FOCUS"), flux, dossier.path(),
                                     QStringLiteral("absent")),
                 2);
        flux.flush();
        QVERIFY(reponse.contains(QStringLiteral("Aucune copie de absent n'est lancée")));
    }

    // Without a fit runtime folder the command channel goes, like the single-copy channel, to
    // a folder of this user alone, never to a name of the shared temporary folder that another
    // user may have taken first; a server run by another user is not spoken to.
    void canalPrive() {
        QTemporaryDir temporaire;
        // The environment is saved so it can be restored once the private server is gone.
        const QByteArray tmpdir = qgetenv("TMPDIR");
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(temporaire.path()));
        // With `XDG_RUNTIME_DIR` unset, the runtime folder falls back to "runtime-" plus the user
        // name under `TMPDIR`. A plain file with that name makes the runtime folder unusable.
        qunsetenv("XDG_RUNTIME_DIR");
        // What makes the runtime folder unusable: its fallback name taken by a file.
        QVERIFY(QFile(temporaire.filePath(QStringLiteral("runtime-") +
                                          QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name)))
                    .open(QIODevice::WriteOnly));
        QLocalServer piege;
        QVERIFY(piege.listen(temporaire.filePath(QStringLiteral("essai.ServeurDDE"))));
        {
            TServeurCommandes prive(actions, QString(), service);
            QVERIFY(prive.Demarre());
            // The channel goes into a folder under `TMPDIR` named after this user's uid.
            QCOMPARE(QFileInfo(prive.nomCanal()).path(),
                     temporaire.filePath(QStringLiteral("telmira-%1").arg(::geteuid())));
            QString sortie;
            QTextStream flux(&sortie);
            QCOMPARE(EnvoieMacroCommande(QStringLiteral("FOCUS"), flux, QString(), service), 0);
            QVERIFY(!piege.hasPendingConnections());
        }
        qputenv("TMPDIR", tmpdir);
        // A variable that was empty before is removed rather than left set to an empty value.
        if (tmpdir.isEmpty()) qunsetenv("TMPDIR");
        qputenv("XDG_RUNTIME_DIR", runtime);
        if (runtime.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");

        // Binding as another user needs the child to change its uid, which only root can do.
        if (::geteuid() != 0) QSKIP("another user's server needs root to be played");
        QTemporaryDir commun;
        // The folder is opened to every user so the child, once under another uid, can create its
        // socket there.
        QFile::setPermissions(commun.path(), QFile::Permissions(0x7777));
        const QString chemin = commun.filePath(QStringLiteral("autre"));
        const QByteArray nom = QFile::encodeName(chemin);
        // The child takes another uid, binds a socket at `chemin` open to everyone (0666), listens
        // and waits to be killed. It exits with 1 if `setuid` or `bind` fails.
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::setuid(65534) != 0) ::_exit(1);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            qstrncpy(a.sun_path, nom.constData(), sizeof a.sun_path);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ::_exit(1);
            ::chmod(a.sun_path, 0666);
            ::listen(fd, 5);
            ::pause();
            ::_exit(0);
        }
        QTRY_VERIFY(QFileInfo::exists(chemin));
        TSocketLocal client;
        client.connectToServer(chemin);
        // `TSocketLocal` must refuse to talk to a server owned by another user, even though the
        // socket is writable by everyone.
        const bool refuse = !client.waitForConnected(500);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        QVERIFY(refuse);
    }

    void extremitesDuCanal() {
        // Against the toolkit's own local sockets: a bounded read buffer leaves the rest with
        // the system, what came before the other end left can still be read, and an end that
        // closes sends all it holds first.
        TServeurLocal ecoute;
        QVERIFY(ecoute.listen(dossier.filePath(QStringLiteral("bout"))));
        QSignalSpy arrivee(&ecoute, &TServeurLocal::newConnection);
        QLocalSocket pair;
        pair.connectToServer(dossier.filePath(QStringLiteral("bout")));
        QVERIFY(pair.waitForConnected(2000));
        QTRY_COMPARE(arrivee.count(), 1);
        TSocketLocal* bout = ecoute.nextPendingConnection();
        QVERIFY(bout);
        // With a 4-byte read buffer, `bout` holds only 4 bytes at a time; the rest waits with the
        // system.
        bout->setReadBufferSize(4);
        pair.write("0123456789\n");
        QTRY_COMPARE(bout->bytesAvailable(), 4);
        QCOMPARE(bout->read(4), QByteArray("0123"));
        // After "0123" is read, the next 4 bytes, "4567", come in.
        QTRY_COMPARE(bout->bytesAvailable(), 4);
        // An unlimited buffer lets the remaining bytes arrive once the peer has left.
        bout->setReadBufferSize(0);
        QSignalSpy parti(bout, &TSocketLocal::disconnected);
        pair.disconnectFromServer();
        QTRY_COMPARE(parti.count(), 1);
        QCOMPARE(bout->state(), TSocketLocal::UnconnectedState);
        QVERIFY(bout->canReadLine());
        // Still readable after the disconnect: the 4 buffered bytes plus the rest, "456789\n".
        QCOMPARE(bout->readAll(), QByteArray("456789\n"));

        QLocalServer autre;
        QVERIFY(autre.listen(dossier.filePath(QStringLiteral("autre"))));
        TSocketLocal client;
        client.connectToServer(autre.fullServerName());
        QVERIFY(client.waitForConnected());
        QTRY_VERIFY(autre.hasPendingConnections());
        QLocalSocket* recoit = autre.nextPendingConnection();
        const QByteArray gros(4 << 20, 'x');
        // `write` accepts all 4 MiB at once.
        QCOMPARE(client.write(gros), gros.size());
        client.disconnectFromServer();
        QByteArray recu;
        // Disconnecting right after the write still delivers every byte, so the closing end sends
        // all it holds first.
        QTRY_VERIFY_WITH_TIMEOUT((recu += recoit->readAll()).size() == gros.size(), 10000);
        QTRY_COMPARE(client.state(), TSocketLocal::UnconnectedState);
    }

    void typeFichier() {
        const QString racine = dossier.filePath(QStringLiteral("partage"));
        // True means the entry was written; a later identical call returns false.
        QVERIFY(EnregistreTypeFichier(racine, false));
        QFile entree(racine + QStringLiteral("/applications/tst_commandes.desktop"));
        QVERIFY(entree.open(QIODevice::ReadOnly));
        const QByteArray texte = entree.readAll();
        QVERIFY(texte.contains("\nMimeType=application/x-telmira-config;application/x-telmira-kw3;"
                               "text/csv;text/plain;\n"));
        QVERIFY(texte.contains(
            "\nExec=" + LigneExec(QCoreApplication::applicationFilePath()).toUtf8() + "\n"));
        // Quoted as desktop entries want it: reserved characters escaped twice, % doubled.
        QCOMPARE(LigneExec(QStringLiteral("/a b/$x\"y`z\\w%1/t")),
                 QStringLiteral("\"/a b/\\\\$x\\\\\"y\\\\`z\\\\\\\\w%%1/t\" %f"));
        // Written again only when something changed.
        QVERIFY(!EnregistreTypeFichier(racine, false));
        // Once the system has its own entry, the copies this program wrote go; a user's own
        // entry of the same name stays.
        const QString systeme = dossier.filePath(QStringLiteral("systeme"));
        QVERIFY(QDir().mkpath(systeme));
        QVERIFY(
            QFile(systeme + QStringLiteral("/tst_commandes.desktop")).open(QIODevice::WriteOnly));
        // A system entry of the same name makes the call remove this program's entry and MIME
        // package, and report a change.
        QVERIFY(EnregistreTypeFichier(racine, false, systeme));
        QVERIFY(!QFileInfo::exists(entree.fileName()));
        QVERIFY(!QFileInfo::exists(racine + QStringLiteral("/mime/packages/tst_commandes.xml")));
        {
            QFile propre(entree.fileName());
            QVERIFY(propre.open(QIODevice::WriteOnly));
            propre.write("[Desktop Entry]\nName=La mienne\n");
        }
        // An entry not written by this program is left in place and counts as no change.
        QVERIFY(!EnregistreTypeFichier(racine, false, systeme));
        QVERIFY(QFileInfo::exists(entree.fileName()));
        QFile::remove(entree.fileName());
        // With the user's entry gone and no system folder given, the entry is written again.
        QVERIFY(EnregistreTypeFichier(racine, false));

        // The desktop's own tool reads the type.
        const QString outil =
            QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        if (outil.isEmpty()) QSKIP("update-mime-database absent");
        QProcess maj;
        // The tool builds `globs2` under the `mime` folder from the package the program wrote.
        maj.start(outil, {racine + QStringLiteral("/mime")});
        QVERIFY(maj.waitForFinished());
        QCOMPARE(maj.exitCode(), 0);
        QFile globs(racine + QStringLiteral("/mime/globs2"));
        QVERIFY(globs.open(QIODevice::ReadOnly));
        const QByteArray types = globs.readAll();
        QVERIFY(types.contains(":application/x-telmira-config:*.tm2"));
        QVERIFY(types.contains(":application/x-telmira-kw3:*.kw3"));
    }
};

// No GUI application is needed: everything here runs on local sockets and files.
QTEST_GUILESS_MAIN(TstCommandes)
#include "tst_commandes.moc"
