// Binding instruments to the port table over real pseudo-terminals: the table, the choice of an
// existing port, the initialisation and release texts, the request pause, the port radio group
// and the replay of the built-in printout.
#include "base/reglages.h"
#include "dialogs/setrs232rg.h"
#include "instruments/appareil.h"
#include "serial/tableports.h"
#include "serial/voiesserie.h"
#include "tests/commun/terminalsimule.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QSerialPort>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Points port number n at a device path through the TELMIRA_COMn environment variable; the port
// table then finds the device there, and cheminDevice reports that same path, as liaison checks.
void pointeCom(int n, const QString& chemin) {
    qputenv(QStringLiteral("TELMIRA_COM%1").arg(n).toLatin1().constData(), chemin.toLocal8Bit());
}

// Reads the output speed the terminal is set to, so a test sees the baud rate a binding applied;
// it gives 0 when the path cannot be opened. O_NONBLOCK keeps open from waiting on the line and
// O_NOCTTY keeps the terminal from becoming the test's controlling terminal.
speed_t vitesseDe(const QString& chemin) {
    const int fd = ::open(chemin.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return 0;
    termios t{};
    ::tcgetattr(fd, &t);
    ::close(fd);
    return ::cfgetospeed(&t);
}

// A file that cannot be opened reads as an empty array, so a missing trace fails the content
// checks rather than the call.
QByteArray litFichier(const QString& nom) {
    QFile f(nom);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The main window's side as the table sees it: one handler for every port and the replay.
struct Fenetre {
    // One call of the handler: the port it came from, null for the replay, and the bytes it read.
    struct Appel {
        TApdComPort* CP;
        QByteArray octets;
    };
    QList<Appel> appels;
    std::unique_ptr<TVoiesSerie> voies;

    Fenetre() {
        // The handler drains Count bytes, from the port when one is given and otherwise from the
        // replay through LitOctetWTW, and records them as one call.
        voies = std::make_unique<TVoiesSerie>([this](TApdComPort* CP, quint16 Count) {
            Appel a{CP, {}};
            for (int i = 0; i < Count; ++i)
                a.octets += char(CP ? CP->GetChar() : voies->LitOctetWTW());
            appels << a;
        });
    }
    // The bytes of every call in order, so a test can compare the whole stream however it was
    // split into calls.
    [[nodiscard]] QByteArray tout() const {
        QByteArray t;
        for (const Appel& a : appels)
            t += a.octets;
        return t;
    }
};
} // namespace

class TstVoiesSerie : public QObject {
    Q_OBJECT

    QTemporaryDir dossier_;

private Q_SLOTS:
    // Settings go to the temporary folder, and it becomes the working directory, so files written
    // with relative names stay in it.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dossier_.path());
        QDir::setCurrent(dossier_.path());
    }
    // Every port from 1 to 50 points at a path that does not exist, so in each test the only ports
    // that exist are the ones it points at a simulated terminal.
    void init() {
        ouvreReglages()->clear();
        for (int n = 1; n <= 50; ++n)
            pointeCom(n, QStringLiteral("/nonexistent/telmira-com%1").arg(n));
    }

    // The stored FichierTrace/Index gives the table's index and trace letter: 3 gives index 4 and
    // 'd', and 24 gives 25 and 'y'. 25 wraps to 0, which gives the character before 'a'. A missing
    // or unreadable value gives 1 and 'a'.
    void tableDesPorts_data() {
        QTest::addColumn<QVariant>("stocke");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("lettre");
        QTest::newRow("3 donne d") << QVariant(3) << 4 << QStringLiteral("d");
        QTest::newRow("absent") << QVariant() << 1 << QStringLiteral("a");
        QTest::newRow("24 donne y") << QVariant(24) << 25 << QStringLiteral("y");
        QTest::newRow("25 repart a 0") << QVariant(25) << 0 << QStringLiteral("`");
        QTest::newRow("illisible") << QVariant(QStringLiteral("x")) << 1 << QStringLiteral("a");
    }
    void tableDesPorts() {
        QFETCH(QVariant, stocke);
        QFETCH(int, index);
        QFETCH(QString, lettre);
        // Nothing is written for the invalid variant, so the absent row checks the default.
        if (stocke.isValid())
            ouvreReglages()->setValue(QStringLiteral("FichierTrace/Index"), stocke);
        Fenetre f;
        QCOMPARE(f.voies->indexFichierTrace, index);
        QCOMPARE(QString(f.voies->lettreTrace()), lettre);
        // Ports are sampled at both ends and in the middle: each carries its number as ComNumber
        // and Tag, starts closed with the window's handler at 19200 baud, and has trace and log
        // names built from its number and the letter.
        for (const int n : {1, 17, 50}) {
            const TApdComPort* p = f.voies->voieSerieCin(n);
            QVERIFY(p);
            QCOMPARE(p->ComNumber(), quint16(n));
            QCOMPARE(p->Tag(), n);
            QVERIFY(!p->AutoOpen());
            QVERIFY(!p->Open());
            QVERIFY(p->OnTriggerAvail());
            QCOMPARE(p->Baud(), 19200);
            QCOMPARE(p->TraceName(), QStringLiteral("telmira_%1%2.trc").arg(n).arg(lettre));
            QCOMPARE(p->LogName(), QStringLiteral("telmira_%1%2.log").arg(n).arg(lettre));
            QCOMPARE(p->TraceSize(), 32000u);
            QCOMPARE(p->LogSize(), 64000u);
        }
        // The table holds ports 1 to 50 only; numbers outside it give null.
        QVERIFY(!f.voies->voieSerieCin(0));
        QVERIFY(!f.voies->voieSerieCin(51));
        // Every entry of NumeroCom, from 0 to 50, starts at 1.
        for (int k = 0; k <= 50; ++k)
            QCOMPARE(f.voies->NumeroCom[k], 1);
    }

    // An instrument on a missing port goes to the first existing one, at its own settings;
    // with no port at all, or a port another program holds, it cannot be used.
    void liaison() {
        TerminalSimule t3;
        TerminalSimule t4;
        Fenetre f;
        Tappareil a;
        a.ComNumber = 7;
        a.Baud = 4800;
        // No port exists yet, so binding fails, leaves no port and keeps the number 7 the
        // instrument asked for.
        QVERIFY(!f.voies->setVoieSerieApp(a, false));
        QVERIFY(!a.VoieSerie);
        QCOMPARE(a.ComNumber, quint16(7));

        pointeCom(3, t3.slave());
        pointeCom(4, t4.slave());
        // COM7 is still missing, so the instrument moves to COM3, the lowest existing port, and
        // the port opens at the instrument's 4800 baud.
        QVERIFY(f.voies->setVoieSerieApp(a, false));
        QCOMPARE(a.ComNumber, quint16(3));
        QCOMPARE(a.VoieSerie, f.voies->voieSerieCin(3));
        QVERIFY(a.VoieSerie->Open());
        QCOMPARE(a.VoieSerie->cheminDevice(), t3.slave());
        QCOMPARE(vitesseDe(t3.slave()), speed_t(B4800));
        // The replay timer stays idle for an ordinary instrument.
        QVERIFY(!f.voies->TimerWTW1.isActive());

        // What the instrument sends reaches the window's handler.
        QVERIFY(t3.ecrit("pH 7.01\r"));
        // The bytes reach the handler through the event loop, hence the polling compare.
        QTRY_COMPARE(f.tout(), QByteArray("pH 7.01\r"));
        QCOMPARE(f.appels.first().CP, a.VoieSerie);

        // Bound again after another handler borrowed the port: the window gets it back.
        a.VoieSerie->setOnTriggerAvail(nullptr);
        // A new speed shows that binding again also applies the settings again: the terminal then
        // reads 9600.
        a.Baud = 9600;
        QVERIFY(f.voies->setVoieSerieApp(a, false));
        QVERIFY(a.VoieSerie->OnTriggerAvail());
        QCOMPARE(vitesseDe(t3.slave()), speed_t(B9600));

        Tappareil b;
        b.ComNumber = 4;
        QSerialPort autre;
        autre.setPortName(t4.slave());
        QVERIFY(autre.open(QIODevice::ReadWrite));
        QVERIFY(PortExiste(4));
        // Even with a port already set on the instrument, the failed binding clears it and keeps
        // the requested number.
        b.VoieSerie = f.voies->voieSerieCin(4);
        QVERIFY(!f.voies->setVoieSerieApp(b, false));
        QVERIFY(!b.VoieSerie);
        QCOMPARE(b.ComNumber, quint16(4));
    }

    // The initialisation text goes once, at the first binding that succeeds; the trace option
    // is applied at the binding and, at acquisition start, to every open port.
    void initialisationEtTrace() {
        TerminalSimule t;
        pointeCom(2, t.slave());
        Fenetre f;
        Tappareil a;
        a.ComNumber = 2;
        a.ChaineInit = "INIT\r";
        a.InitialisationAfaire = true;
        // Binding with true turns tracing and logging on, sends the initialisation text and clears
        // InitialisationAfaire.
        QVERIFY(f.voies->setVoieSerieApp(a, true));
        QVERIFY(!a.InitialisationAfaire);
        QVERIFY(t.attendRecu(5));
        QCOMPARE(t.prend(), QByteArray("INIT\r"));
        QCOMPARE(a.VoieSerie->Tracing(), tlOn);
        QCOMPARE(a.VoieSerie->Logging(), tlOn);
        // Binding again with false sends no second text and turns tracing off; the 100 ms wait
        // leaves time for any stray write to show.
        QVERIFY(f.voies->setVoieSerieApp(a, false));
        QCOMPARE(a.VoieSerie->Tracing(), tlOff);
        QTest::qWait(100);
        QVERIFY(t.recu().isEmpty());

        // By these checks false leaves each port's tracing as it was, even after true turned it
        // on, while true turns it on only for open ports; COM3 is closed and stays off.
        f.voies->TraceVoiesOuvertes(false);
        QCOMPARE(a.VoieSerie->Tracing(), tlOff);
        f.voies->TraceVoiesOuvertes(true);
        QCOMPARE(a.VoieSerie->Tracing(), tlOn);
        QCOMPARE(f.voies->voieSerieCin(3)->Tracing(), tlOff);
        f.voies->TraceVoiesOuvertes(false);
        QCOMPARE(a.VoieSerie->Tracing(), tlOn);
    }

    void envoieDemande_data() {
        QTest::addColumn<int>("attente");
        QTest::addColumn<bool>("attend");
        // A 120 ms pause is expected to wait and run events; 50 ms and 0 are expected to return at
        // once without running any.
        QTest::newRow("120 ms, deux ticks") << 120 << true;
        QTest::newRow("50 ms, rien") << 50 << false;
        QTest::newRow("0") << 0 << false;
    }
    // The pause before the request lets events run; stale input is dropped and the request
    // sent unchanged. Timings are checked loosely: the machine may be busy.
    void envoieDemande() {
        QFETCH(int, attente);
        QFETCH(bool, attend);
        TerminalSimule t;
        pointeCom(1, t.slave());
        Fenetre f;
        Tappareil a;
        // The explicit length keeps the NUL byte, so the check that the request arrives unchanged
        // covers NUL and ESC too.
        a.Demande = QByteArray("D\x00\x1B\r", 4);
        QVERIFY(f.voies->setVoieSerieApp(a, false));
        a.VoieSerieOK = true;
        a.Attente = quint16(attente);
        a.ChaineLue = "ancien";
        // With the handler removed, the stale text stays in the input buffer; CharReady confirms
        // it is there before the call.
        a.VoieSerie->setOnTriggerAvail(nullptr);
        QVERIFY(t.ecrit("périmé"));
        QTRY_VERIFY(a.VoieSerie->CharReady());

        bool traite = false;
        // A zero-delay timer fires only if the pause runs the event loop, so traite records
        // whether it did.
        QTimer::singleShot(0, this, [&] { traite = true; });
        QElapsedTimer chrono;
        chrono.start();
        f.voies->EnvoieDemande(a, {});
        const qint64 ms = chrono.elapsed();
        if (attend) {
            QVERIFY2(ms >= 100 && ms < 1000, qPrintable(QString::number(ms)));
            QVERIFY(traite);
        } else {
            QVERIFY2(ms < 50, qPrintable(QString::number(ms)));
            QVERIFY(!traite);
        }
        // After the call the read text is cleared and the stale input dropped, and then exactly
        // the request's 4 bytes reach the terminal.
        QVERIFY(a.ChaineLue.isEmpty());
        QVERIFY(!a.VoieSerie->CharReady());
        QVERIFY(t.attendRecu(4));
        QCOMPARE(t.prend(), a.Demande);
    }

    void envoieDemandeSansEnvoi() {
        TerminalSimule t;
        pointeCom(1, t.slave());
        Fenetre f;
        Tappareil a;
        a.Demande = "?";
        QVERIFY(f.voies->setVoieSerieApp(a, false));
        int traitements = 0;
        // With VoieSerieOK false, nothing is sent and the callback is not called.
        a.VoieSerieOK = false;
        f.voies->EnvoieDemande(a, [&] { ++traitements; });
        QCOMPARE(traitements, 0);
        a.VoieSerieOK = true;
        // With EnvoiDirect set, the callback runs once but nothing is written to the terminal.
        a.EnvoiDirect = true;
        f.voies->EnvoieDemande(a, [&] { ++traitements; });
        QCOMPARE(traitements, 1);
        QTest::qWait(100);
        QVERIFY(t.recu().isEmpty());
    }

    // The printout comes in chunks of at most 8 bytes, never across a line end; no port opens.
    void rejeuWTW() {
        Fenetre f;
        Tappareil a;
        a.NomAppareil = QStringLiteral("pH-mètre WTW 3310");
        a.ComNumber = 5;
        a.EnvoiDirect = true;
        // The name test is case-sensitive: the lower-case spelling is refused.
        f.voies->simulationWTW = TVoiesSerie::estWTW3310(a.NomAppareil);
        QVERIFY(f.voies->simulationWTW);
        QVERIFY(!TVoiesSerie::estWTW3310(QStringLiteral("pH-mètre wtw 3310")));
        // In replay mode the binding succeeds without any port: the 2000 ms timer starts, the
        // chunk timer is set to 20 ms, and none of the 50 ports opens.
        QVERIFY(f.voies->setVoieSerieApp(a, false));
        QVERIFY(f.voies->TimerWTW1.isActive());
        QCOMPARE(f.voies->TimerWTW1.interval(), 2000);
        QCOMPARE(f.voies->TimerWTW2.interval(), 20);
        QVERIFY(!a.VoieSerie);
        for (int n = 1; n <= 50; ++n)
            QVERIFY(!f.voies->voieSerieCin(n)->Open());

        const auto& lignes = TVoiesSerie::enregistrementWTW();
        QCOMPARE(lignes[0], QByteArray("02.01.2011  22:57:15\r\n"));
        QCOMPARE(lignes[2], QByteArray("No.s\xE9r 08510607\r\n"));
        QCOMPARE(lignes[5], QByteArray("pH 7.37 17.6\xB0"
                                       "C, AR, +++\r\n"));
        QCOMPARE(lignes[6], QByteArray(23, '_') + "\r\n");
        QCOMPARE(lignes[3], QByteArray("\r\n"));
        QByteArray imprime;
        for (const QByteArray& l : lignes)
            imprime += l;
        // The printout's lines add up to 116 bytes.
        QCOMPARE(imprime.size(), 116);

        // Two cycles show that the replay starts over: the slow tick starts the chunk timer, and
        // each chunk tick delivers one piece. The 40-call limit bounds the loop, and at the end
        // the chunk timer has stopped and the line index is back at 0.
        for (int cycle = 0; cycle < 2; ++cycle) {
            f.appels.clear();
            f.voies->TimerWTW1Timer();
            QVERIFY(f.voies->TimerWTW2.isActive());
            for (int appel = 0; appel < 40 && f.voies->TimerWTW2.isActive(); ++appel)
                f.voies->TimerWTW2Timer();
            QVERIFY(!f.voies->TimerWTW2.isActive());
            QCOMPARE(f.voies->ligneWTW, 0);
            QCOMPARE(f.tout(), imprime);
            for (const auto& c : f.appels) {
                QVERIFY(!c.CP);
                QVERIFY(!c.octets.isEmpty() && c.octets.size() <= 8);
                QVERIFY(!c.octets.chopped(1).contains('\n'));
            }
        }

        // The same through the timers themselves, the period shortened for the test.
        f.appels.clear();
        // A shorter period lets a full timer-driven cycle finish within the 3000 ms wait.
        f.voies->TimerWTW1.setInterval(1000);
        QTRY_COMPARE_WITH_TIMEOUT(f.tout(), imprime, 3000);

        // Binding the same instrument when it no longer sends on its own stops the replay timer.
        a.EnvoiDirect = false;
        QVERIFY(f.voies->setVoieSerieApp(a, false));
        QVERIFY(!f.voies->TimerWTW1.isActive());
    }

    void radioGroupe() {
        TerminalSimule t2;
        TerminalSimule t5;
        TerminalSimule t9;
        Fenetre f;
        QGroupBox groupe;
        SetRS232RG(&groupe, 9, f.voies->NumeroCom);
        // No port exists yet, so the group gets no buttons and no index.
        QVERIFY(groupe.findChildren<QRadioButton*>().isEmpty());
        QCOMPARE(indexRS232RG(&groupe), -1);

        pointeCom(2, t2.slave());
        pointeCom(5, t5.slave());
        pointeCom(9, t9.slave());
        // A port another program holds is offered all the same.
        QSerialPort autre;
        autre.setPortName(t5.slave());
        QVERIFY(autre.open(QIODevice::ReadWrite));
        // Existing ports are listed in ascending order, and the one held by another program is
        // among them.
        QCOMPARE(PortsExistants(), QList<int>({2, 5, 9}));
        SetRS232RG(&groupe, 9, f.voies->NumeroCom);
        QStringList textes;
        for (QRadioButton* b : groupe.findChildren<QRadioButton*>())
            textes << b->text();
        QCOMPARE(textes, QStringList({"COM2", "COM5", "COM9"}));
        // Default 9 is the third button, at index 2; NumeroCom from entry 1 on maps each button's
        // position to its port number.
        QCOMPARE(indexRS232RG(&groupe), 2);
        QCOMPARE(f.voies->NumeroCom[1], 2);
        QCOMPARE(f.voies->NumeroCom[2], 5);
        QCOMPARE(f.voies->NumeroCom[3], 9);

        // Filled again, with a default that is not there: the same three, the first chosen.
        SetRS232RG(&groupe, 4, f.voies->NumeroCom);
        // Filling the group again replaces the buttons instead of adding to them.
        QCOMPARE(groupe.findChildren<QRadioButton*>().size(), 3);
        QCOMPARE(indexRS232RG(&groupe), 0);
    }

    // At the end every release text is sent, the trace dumped and the ports closed; the texts
    // reach the instrument although the ports close at once.
    void liberation() {
        TerminalSimule t1;
        TerminalSimule t2;
        pointeCom(1, t1.slave());
        pointeCom(2, t2.slave());
        Fenetre f;
        Tappareil a;
        Tappareil b;
        Tappareil c;
        a.ComNumber = 1;
        b.ComNumber = 1;
        c.ComNumber = 2;
        a.ChaineFin = "FIN1\r";
        // A 3001-byte text checks that a long release text arrives in full even though the port
        // closes right after.
        b.ChaineFin = QByteArray(3000, 'b') + "\r";
        // DeblocageAfaire is left unset for c, so its text must never reach COM2.
        c.ChaineFin = "jamais";
        a.DeblocageAfaire = b.DeblocageAfaire = true;
        QVERIFY(f.voies->setVoieSerieApp(a, true));
        QVERIFY(f.voies->setVoieSerieApp(b, true));
        QVERIFY(f.voies->setVoieSerieApp(c, false));
        TApdComPort* p1 = f.voies->voieSerieCin(1);
        const QString trace = p1->cheminTrace();
        // The old traces are removed first, so the checks below see only what the release wrote.
        QFile::remove(trace);
        QFile::remove(f.voies->voieSerieCin(2)->cheminTrace());

        // The list is closed by a null entry.
        Tappareil* appareils[] = {&a, &b, &c, nullptr};
        f.voies->LibereVoies(appareils);
        QVERIFY(!p1->Open());
        QVERIFY(!f.voies->voieSerieCin(2)->Open());
        // Both release texts for COM1 arrive in the list's order.
        const QByteArray attendu = a.ChaineFin + b.ChaineFin;
        QVERIFY(t1.attendRecu(attendu.size()));
        QCOMPARE(t1.recu(), attendu);
        QTest::qWait(50);
        QVERIFY(t2.recu().isEmpty());

        const QByteArray dump = litFichier(trace);
        // The dump shows only the transmitted text, with the carriage return written as [0D]. The
        // log file exists, and COM2 was bound without tracing, so it leaves no trace file.
        QVERIFY(dump.startsWith("Transmit: FIN1[0D]bbbb"));
        QVERIFY(dump.endsWith("b[0D]\r\n"));
        QVERIFY(!dump.contains("Receive: "));
        QVERIFY(QFile::exists(p1->cheminLog()));
        QVERIFY(!QFile::exists(f.voies->voieSerieCin(2)->cheminTrace()));
    }
};

// QTEST_MAIN creates a QApplication, which the group box and radio buttons need.
QTEST_MAIN(TstVoiesSerie)
#include "tst_voiesserie.moc"
