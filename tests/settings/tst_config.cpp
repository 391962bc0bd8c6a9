// Set-up files saved and loaded by a real window, its channels bound to pseudo-terminals.
#include "../commun/bancfenetre.h"

#include "base/cp1252.h"
#include "base/fichierini.h"
#include "base/reglages.h"
#include "instruments/listeappareil.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QLocale>
#include <QSpinBox>
#include <QToolButton>
#include <unistd.h>

namespace {
// Returns an empty array when the file cannot be opened, so the later startsWith and contains
// checks fail instead of reading stale bytes.
QByteArray lit(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// A failed open records the failure through QVERIFY and returns from this helper only, so the
// calling test goes on without the file.
void ecrit(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(octets);
}
// Builds a simulated instrument's reply: two decimals and a carriage return, e.g. 7.1 gives
// "7.10\r" and 1 gives "1.00\r".
QByteArray reponse(double x) {
    return QByteArray::number(x, 'f', 2) + '\r';
}
} // namespace

// Each test gets a new temporary folder and a new device list from init, while reglages_ lives as
// long as the test object.
class TstConfig : public QObject {
    Q_OBJECT
    QTemporaryDir reglages_;
    // Replaced in init, so each test writes into its own folder and the previous test's files go
    // away with the old one.
    std::unique_ptr<QTemporaryDir> dossier_;
    // Holds the module that was installed before the first test, so cleanupTestCase can put it
    // back.
    std::unique_ptr<TModuleAppareils> ancienModule_;
    // ph_ and temp_ point into the list owned by the installed module; they are valid until the
    // next init installs another list.
    Tappareil* ph_ = nullptr;
    Tappareil* temp_ = nullptr;

    // Every file a test writes or reads is resolved inside the current test's temporary folder.
    [[nodiscard]] QString chemin(const QString& nom) const { return dossier_->filePath(nom); }

private Q_SLOTS:
    // Runs once before any test, with the case-wide folder reglages_.
    void initTestCase() { reglagesPrives(reglages_); }

    // A private device list of two polled instruments, rebuilt for every test.
    void init() {
        // The folder is created before the module, because the module's device file path is taken
        // from it.
        dossier_ = std::make_unique<QTemporaryDir>();
        auto module = std::make_unique<TModuleAppareils>(chemin(QStringLiteral("appareils.ini")));
        // The first device is the one the saved files call "Essai pH".
        module->listeAppareil.Add(appareilSurDemande(1, "A\r"));
        // Its symbol σ is kept to check what a description round trip does with a character the
        // file's code page lacks.
        auto t = appareilSurDemande(2, "T\r", QStringLiteral("σ"));
        t->NomAppareil = QStringLiteral("Essai Température");
        t->nomGrandeur = QStringLiteral("conductivité");
        t->ValMini = -10;
        t->ValMaxi = 12.5;
        module->listeAppareil.Add(std::move(t));
        // The raw pointers are taken before the list is handed over; moving the unique_ptr does
        // not move the devices.
        ph_ = module->listeAppareil[0];
        temp_ = module->listeAppareil[1];
        auto ancien = installeModuleAppareils(std::move(module));
        // Only the first displaced module is kept; later ones are the previous test's lists and
        // are dropped here.
        if (!ancienModule_) ancienModule_ = std::move(ancien);
        // allerRetour and clavier change the default locale, so every test starts again from the C
        // locale.
        QLocale::setDefault(QLocale::c());
    }
    void cleanupTestCase() { installeModuleAppareils(std::move(ancienModule_)); }

    // Each row writes in one locale and reads in the other: French writes "Maxi=12,5" and C writes
    // "Maxi=12.5", and both must read back as 12.5.
    void allerRetour_data() {
        QTest::addColumn<QLocale>("ecriture");
        QTest::addColumn<QLocale>("lecture");
        QTest::addColumn<QByteArray>("maxi");
        QTest::newRow("virgule puis point")
            << QLocale(QLocale::French) << QLocale::c() << QByteArray("Maxi=12,5\r\n");
        QTest::newRow("point puis virgule")
            << QLocale::c() << QLocale(QLocale::French) << QByteArray("Maxi=12.5\r\n");
    }
    // Two channels on two ports come back in a fresh window, bound and ready to acquire.
    void allerRetour() {
        QFETCH(QLocale, ecriture);
        QFETCH(QLocale, lecture);
        QFETCH(QByteArray, maxi);
        // The lambda maps k to 7 + k/10, e.g. k = 1 gives "7.10\r", the pH value expected once the
        // second instrument has answered 1.
        InstrumentSimule un(1, [](int k, const QByteArray&) { return reponse(7 + k / 10.0); });
        InstrumentSimule deux(2, [](int k, const QByteArray&) { return reponse(k); });
        {
            // The window lives only inside this block, so the file is read back later by a window
            // built from nothing.
            QLocale::setDefault(ecriture);
            BancAcquisition<TCinetiqueMain> banc;
            TCinetiqueMain& f = *banc.fenetre;
            f.acq().DeltatMesure = 2;
            f.acq().DureeMesure = 300;
            f.acq().CodeBeep = 2;
            banc.prepare({ph_, temp_}, maTemps);
            // Given "essai" without an extension, the file lands in essai.tm2, which is the name
            // read just below.
            QVERIFY(f.acq().SauveConfig(chemin(QStringLiteral("essai"))));
        }
        const QByteArray octets = lit(chemin(QStringLiteral("essai.tm2")));
        // The accented name appears in the file as a single byte of the code page, not as UTF-8.
        QVERIFY(
            octets.startsWith("[Acquisition]\r\nDeltat=2\r\nDuree=300\r\nNvoies=2\r\nMode=0\r\n"
                              "Nom0=Essai pH\r\nCOM0=1\r\nNom1=Essai Temp\xe9rature\r\nCOM1=2\r\n"
                              "\r\n[Balayage]\r\nBeep=2\r\nAbscisse=0\r\n"));
        QVERIFY(octets.contains(maxi));
        // Device sections follow the channel order.
        QVERIFY(octets.indexOf("[Essai pH]") < octets.indexOf("[Essai Temp\xe9rature]"));
        // Outside keyboard mode no [Clavier] section is written.
        QVERIFY(!octets.contains("[Clavier]"));

        // The file's descriptions replace what the list holds meanwhile.
        temp_->ValMaxi = 99;
        // Both are changed after saving, so the checks below prove the file's values win: ValMaxi
        // back to 12.5 and the port back to 1.
        ph_->ComNumber = 7;
        QLocale::setDefault(lecture);
        BancAcquisition<TCinetiqueMain> banc;
        TCinetiqueMain& f = *banc.fenetre;
        // A .txt name is mapped to the same essai.tm2.
        QVERIFY(f.acq().LitConfig(chemin(QStringLiteral("essai.txt"))));
        // Cuts every connection from the acquisition timer to the acquisition object, so its
        // timeouts no longer reach it during the checks.
        QObject::disconnect(&f.acq().Timer, nullptr, &f.acq(), nullptr);
        QCOMPARE(f.acq().EtatAcq, eaAttente);
        QCOMPARE(f.graphe.NbreVoies, 2);
        QCOMPARE(f.acq().AppareilAcq[0], ph_);
        QCOMPARE(f.acq().AppareilAcq[1], temp_);
        QCOMPARE(temp_->ValMaxi, 12.5);
        QCOMPARE(temp_->ValMini, -10.0);
        // The code page has no σ: it comes back as the device file gives it back.
        QCOMPARE(temp_->SymboleGrandeur, QStringLiteral("σ"));
        QCOMPARE(f.acq().DeltatMesure, quint16(2));
        QCOMPARE(f.acq().DureeMesure, 300);
        QCOMPARE(f.acq().CodeBeep, 2);
        QVERIFY(!f.acq().PagePermise);
        QVERIFY(ph_->VoieSerieOK && temp_->VoieSerieOK);
        QCOMPARE(ph_->VoieSerie->ComNumber(), quint16(1));
        QCOMPARE(temp_->VoieSerie->ComNumber(), quint16(2));
        QCOMPARE(f.groupBoxs[1]->title(), QStringLiteral("Essai Température"));
        // Waits, with a limit of 1000, until the second instrument's reply 1.00 has reached temp_.
        QVERIFY(banc.tick(1000, [&] { return temp_->ValeurCourante == 1.0; }));
        QCOMPARE(ph_->ValeurCourante, 7.1);
        // Pressing record moves the state from eaAttente to eaEnCours.
        f.EnregistreBtnClick();
        QCOMPARE(f.acq().EtatAcq, eaEnCours);
    }

    // One description serves two channels: one section, and the same description back.
    void sectionPartagee() {
        {
            BancAcquisition<TCinetiqueMain> banc;
            // The same device is bound to both channels.
            banc.prepare({ph_, ph_}, maTemps);
            QVERIFY(banc.fenetre->acq().SauveConfig(chemin(QStringLiteral("double.tm2"))));
        }
        const QByteArray octets = lit(chemin(QStringLiteral("double.tm2")));
        // One section however many channels share it, while each channel still has its own Nom
        // key.
        QCOMPARE(octets.count("[Essai pH]"), 1);
        QVERIFY(octets.contains("Nom1=Essai pH\r\n"));
        BancAcquisition<TCinetiqueMain> banc;
        TCinetiqueMain& f = *banc.fenetre;
        QVERIFY(f.acq().LitConfig(chemin(QStringLiteral("double.tm2"))));
        QCOMPARE(f.graphe.NbreVoies, 2);
        QCOMPARE(f.acq().AppareilAcq[0], ph_);
        QCOMPARE(f.acq().AppareilAcq[1], ph_);
    }

    // Hand-written files: a shared "Nom", a name without its section, a foreign name over a
    // channel in use, the channels' delays, names written loosely.
    void fichiersEcritsAlaMain() {
        // A single "Nom" names both channels, and only channel 1 has a port.
        ecrit(chemin(QStringLiteral("nom.tm2")),
              "[Acquisition]\r\nNvoies=2\r\nNom=Essai pH\r\nCOM1=3\r\n");
        InstrumentSimule trois(3, [](int, const QByteArray&) { return reponse(7); });
        BancAcquisition<TCinetiqueMain> banc;
        TCinetiqueMain& f = *banc.fenetre;
        // Set before reading; with no [Essai pH] section it must stay 3.
        ph_->Precision = 3;
        QVERIFY(f.acq().LitConfig(chemin(QStringLiteral("nom.tm2"))));
        QCOMPARE(f.graphe.NbreVoies, 2);
        QCOMPARE(f.acq().AppareilAcq[0], ph_);
        QCOMPARE(f.acq().AppareilAcq[1], ph_);
        // No section: the description at hand stays as it was; the last channel's port wins.
        QCOMPARE(ph_->Precision, 3);
        QCOMPARE(ph_->ComNumber, quint16(3));
        // With no Deltat or Duree key, the defaults are 1 and 128.
        QCOMPARE(f.acq().DeltatMesure, quint16(1));
        QCOMPARE(f.acq().DureeMesure, 128);

        // "Inconnu" matches no device, so it takes over channel 0's device ph_, which is renamed
        // and gets symbol X and port 3.
        ecrit(chemin(QStringLiteral("autre.tm2")),
              "[Acquisition]\r\nNvoies=1\r\nNom0=Inconnu\r\nCOM0=3\r\n[Inconnu]\r\nSymbole=X\r\n"
              "Delai=1500\r\n");
        QVERIFY(f.acq().LitConfig(chemin(QStringLiteral("autre.tm2"))));
        QCOMPARE(f.acq().AppareilAcq[0], ph_);
        QCOMPARE(ph_->NomAppareil, QStringLiteral("Inconnu"));
        QCOMPARE(ph_->SymboleGrandeur, QStringLiteral("X"));
        QCOMPARE(ph_->ComNumber, quint16(3));
        // One delay of 1500 gives a minimum interval of 2.
        QCOMPARE(f.acq().DeltatMin, quint16(2));

        ecrit(chemin(QStringLiteral("delais.tm2")),
              "[Acquisition]\r\nNvoies=2\r\nNom0=Inconnu\r\nNom1=Essai Temp\xe9rature\r\n"
              "Duree=600\r\n[Inconnu]\r\nDelai=1500\r\n[Essai Temp\xe9rature]\r\nDelai=600\r\n");
        QVERIFY(f.acq().LitConfig(chemin(QStringLiteral("delais.tm2"))));
        // Delays of 1500 and 600 together give a minimum of 3, and the spin box follows.
        QCOMPARE(f.acq().DeltatMin, quint16(3));
        QVERIFY(f.acq().DeltatMesure >= 3);
        QCOMPARE(f.DeltatSE->minimum(), 3);

        // A name as its section is found: whatever its case and surrounding blanks.
        ecrit(chemin(QStringLiteral("blancs.tm2")),
              "[Acquisition]\r\nNvoies=2\r\nNom0=essai temp\xe9rature\t\nNom1= INCONNU\r\n");
        // "essai température" with a trailing tab finds temp_, and " INCONNU" finds ph_, renamed
        // "Inconnu" by the previous file.
        QVERIFY(f.acq().LitConfig(chemin(QStringLiteral("blancs.tm2"))));
        QCOMPARE(f.acq().AppareilAcq[0], temp_);
        QCOMPARE(f.acq().AppareilAcq[1], ph_);
    }

    // Writing over an older file keeps what it held: the old third channel stays unread.
    void clesPerimees() {
        // A section the program does not write must survive being written over.
        ecrit(chemin(QStringLiteral("vieux.tm2")), "[Notes]\r\nauteur=moi\r\n");
        {
            BancAcquisition<TCinetiqueMain> banc;
            // Three channels, then two in another mode: the second save leaves Nom2 behind, and
            // Nvoies=2 keeps it from being read.
            banc.prepare({ph_, temp_, ph_}, maTemps);
            QVERIFY(banc.fenetre->acq().SauveConfig(chemin(QStringLiteral("vieux.tm2"))));
            banc.prepare({temp_, ph_}, maIncrement);
            QVERIFY(banc.fenetre->acq().SauveConfig(chemin(QStringLiteral("vieux.tm2"))));
        }
        // Read with the INI class directly, bypassing the window.
        const TFichierIni ini(chemin(QStringLiteral("vieux.tm2")));
        QCOMPARE(ini.ReadSections().first(), QStringLiteral("Notes"));
        QCOMPARE(ini.ReadString(QStringLiteral("Notes"), QStringLiteral("auteur"), {}),
                 QStringLiteral("moi"));
        QCOMPARE(ini.ReadString(QStringLiteral("Acquisition"), QStringLiteral("Nom2"), {}),
                 QStringLiteral("Essai pH"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("Acquisition"), QStringLiteral("Nvoies"), 0), 2);
        BancAcquisition<TCinetiqueMain> banc;
        TCinetiqueMain& f = *banc.fenetre;
        QVERIFY(f.acq().LitConfig(chemin(QStringLiteral("vieux.tm2"))));
        QCOMPARE(f.graphe.NbreVoies, 2);
        QCOMPARE(f.acq().ModeAcq, maIncrement);
        QCOMPARE(f.acq().EtatAcq, eaIncrement);
        QCOMPARE(f.acq().AppareilAcq[0], temp_);
        // The third channel's group box is hidden after reading two channels.
        QVERIFY(!f.groupBoxs[2]->isVisibleTo(&f));
    }

    // The keyboard mode keeps its abscissa, in the user's decimal separator.
    void clavier() {
        // French locale, so decimals are written with a comma.
        QLocale::setDefault(QLocale(QLocale::French));
        {
            BancAcquisition<TCinetiqueMain> banc;
            TCinetiqueMain& f = *banc.fenetre;
            f.graphe.mondeX.Nom = QStringLiteral("V");
            f.graphe.mondeX.Unite = QStringLiteral("mL");
            f.graphe.mondeX.mini = 0.5;
            f.graphe.mondeX.maxi = 25.5;
            banc.prepare({ph_}, maClavier);
            QVERIFY(f.acq().SauveConfig(chemin(QStringLiteral("clavier.tm2"))));
        }
        const QByteArray octets = lit(chemin(QStringLiteral("clavier.tm2")));
        // On failure the file's contents are printed with the message.
        QVERIFY2(octets.contains("[Clavier]\r\nMini=0,5\r\nMaxi=25,5\r\nNom=V\r\nUnite=mL\r\n"),
                 octets.constData());
        BancAcquisition<TCinetiqueMain> banc;
        TCinetiqueMain& f = *banc.fenetre;
        QVERIFY(f.acq().LitConfig(chemin(QStringLiteral("clavier.tm2"))));
        QCOMPARE(f.acq().EtatAcq, eaClavier);
        QCOMPARE(f.graphe.mondeX.mini, 0.5);
        QCOMPARE(f.graphe.mondeX.maxi, 25.5);
        QCOMPARE(f.graphe.mondeX.Unite, QStringLiteral("mL"));
        // The group box title joins the abscissa's name and unit as "Clavier=V/mL".
        QCOMPARE(f.ClavierGB->title(), QStringLiteral("Clavier=V/mL"));
    }

    // Any extension other than tm2 becomes .tm2, tm2 in any case is kept as written, and a dot in
    // a folder name is not taken for an extension.
    void nomsDeFichier_data() {
        QTest::addColumn<QString>("donne");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("sans extension") << "/a/essai"
                                        << "/a/essai.tm2";
        QTest::newRow("txt") << "/a/essai.txt"
                             << "/a/essai.tm2";
        QTest::newRow("point dans le dossier") << "/a.b/essai"
                                               << "/a.b/essai.tm2";
        QTest::newRow("majuscules gardées") << "/a/ESSAI.TM2"
                                            << "/a/ESSAI.TM2";
        QTest::newRow("relatif") << "x.kw3"
                                 << "x.tm2";
    }
    void nomsDeFichier() {
        QFETCH(QString, donne);
        QFETCH(QString, attendu);
        QCOMPARE(TAcquisition::NomFichierConfig(donne), attendu);
    }

    // Nothing to load leaves everything as it was; a file that cannot be used stops at eaNone.
    void echecs() {
        InstrumentSimule un(1, [](int, const QByteArray&) { return reponse(7); });
        BancAcquisition<TCinetiqueMain> banc;
        TCinetiqueMain& f = *banc.fenetre;
        // A missing file returns false, leaves the state at eaNone and opens no dialog.
        QVERIFY(!f.acq().LitConfig(chemin(QStringLiteral("absent.tm2"))));
        QCOMPARE(f.acq().EtatAcq, eaNone);
        QVERIFY(banc.dialogues_->vus.isEmpty());

        banc.prepare({ph_}, maTemps);
        QCOMPARE(f.acq().EtatAcq, eaAttente);
        // A missing file also leaves a prepared window in eaAttente.
        QVERIFY(!f.acq().LitConfig(chemin(QStringLiteral("absent"))));
        QCOMPARE(f.acq().EtatAcq, eaAttente);
        QVERIFY(banc.dialogues_->vus.isEmpty());

        // Root reads any file: a device that fails its reads stands for the unreadable one.
        const QString illisible = chemin(QStringLiteral("illisible.tm2"));
        // As root, permissions do not stop a read, so a link to /proc/self/mem, whose reads fail,
        // is used instead.
        if (::geteuid() == 0) {
            QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), illisible));
        } else {
            // Otherwise a file with every permission removed cannot be opened.
            ecrit(illisible, "[Acquisition]\r\nNom=Essai pH\r\n");
            QFile::setPermissions(illisible, {});
        }
        // A file that exists but cannot be read resets the state to eaNone, stops the timer and
        // shows "Erreur lecture" with the path.
        QVERIFY(!f.acq().LitConfig(illisible));
        QCOMPARE(f.acq().EtatAcq, eaNone);
        QVERIFY(!f.acq().Timer.isActive());
        QCOMPARE(banc.dialogues_->vus.value(0), QStringLiteral("Erreur lecture ") + illisible);

        // The folder "absent" does not exist, so writing fails; the message names the path with
        // .tm2 added.
        QVERIFY(!f.acq().SauveConfig(chemin(QStringLiteral("absent/x"))));
        QCOMPARE(banc.dialogues_->vus.value(1),
                 QStringLiteral("Erreur écriture ") + chemin(QStringLiteral("absent/x.tm2")));

        // A fresh window has no instrument to fall back on.
        BancAcquisition<TCinetiqueMain> neuve;
        // In a fresh window the unknown second name has no device to take over, so reading fails,
        // one channel remains and record stays disabled.
        ecrit(chemin(QStringLiteral("inconnu.tm2")),
              "[Acquisition]\r\nNvoies=2\r\nNom0=Essai pH\r\nNom1=Inconnu\r\n[Inconnu]\r\n");
        QVERIFY(!neuve.fenetre->acq().LitConfig(chemin(QStringLiteral("inconnu.tm2"))));
        QCOMPARE(neuve.fenetre->acq().EtatAcq, eaNone);
        QCOMPARE(neuve.fenetre->graphe.NbreVoies, 1);
        QVERIFY(!neuve.fenetre->EnregistreBtn->isEnabled());
        QCOMPARE(neuve.dialogues_->vus.value(0),
                 QStringLiteral("Erreur lecture %1 : appareil inconnu « Inconnu »")
                     .arg(chemin(QStringLiteral("inconnu.tm2"))));
    }

    // The file menu, answered through the file boxes.
    void menus() {
        InstrumentSimule un(1, [](int, const QByteArray&) { return reponse(7); });
        BancAcquisition<TCinetiqueMain> banc;
        TCinetiqueMain& f = *banc.fenetre;
        // d.fichiers queues answers for the file boxes and d.vus records the titles of the boxes
        // shown.
        DialoguesScriptes& d = *banc.dialogues_;
        banc.prepare({ph_}, maTemps);
        d.fichiers << chemin(QStringLiteral("menu"));
        // The queued "menu" is saved as menu.tm2.
        f.EnregistreConfigItem->trigger();
        QCOMPARE(d.vus, QStringList{QStringLiteral("Sauvegarde données")});
        QVERIFY(QFile::exists(chemin(QStringLiteral("menu.tm2"))));

        // Cancelling gives the readings back.
        f.ChargeConfigItem->trigger();
        QCOMPARE(d.vus.last(), QStringLiteral("Lecture configuration"));
        QCOMPARE(f.acq().EtatAcq, eaAttente);
        QVERIFY(f.EnregistreBtn->isEnabled());

        ecrit(chemin(QStringLiteral("t.tm2")),
              "[Acquisition]\r\nNom0=Essai Temp\xe9rature\r\nCOM0=1\r\n");
        // Unsaved samples are only dropped when the user says so.
        f.graphe.NbrePoints = 5;
        f.acq().dataSaved = false;
        d.fichiers << chemin(QStringLiteral("t.tm2"));
        f.ChargeConfigItem->trigger();
        // No answer is queued, so the loss is refused and channel 0 keeps ph_.
        QCOMPARE(d.vus.last(), QStringLiteral("Perte des données courantes ?"));
        QCOMPARE(f.acq().AppareilAcq[0], ph_);
        d.reponses << true;
        // The single file queued earlier is still there, so this second try loads t.tm2 and clears
        // the points.
        f.ChargeConfigItem->trigger();
        QCOMPARE(f.acq().AppareilAcq[0], temp_);
        QCOMPARE(f.acq().EtatAcq, eaAttente);
        QCOMPARE(f.graphe.NbrePoints, 0);
    }

    // A second start hands its argument over: a tm2 file is loaded, anything else only waits
    // on the clipboard.
    void argumentRecu() {
        InstrumentSimule un(1, [](int, const QByteArray&) { return reponse(7); });
        ecrit(chemin(QStringLiteral("DEMO.TM2")), "[Acquisition]\r\nNom0=Essai pH\r\n");
        BancAcquisition<TCinetiqueMain> banc;
        TCinetiqueMain& f = *banc.fenetre;
        // A non-tm2 argument only goes to the clipboard; the state stays eaNone.
        f.ArgumentRecu(chemin(QStringLiteral("notes.txt")));
        QCOMPARE(f.acq().EtatAcq, eaNone);
        QCOMPARE(QGuiApplication::clipboard()->text(), chemin(QStringLiteral("notes.txt")));
        // An upper-case .TM2 name is loaded without a dialog and the argument is kept in
        // argumentTransmis.
        f.ArgumentRecu(chemin(QStringLiteral("DEMO.TM2")));
        QCOMPARE(f.acq().EtatAcq, eaAttente);
        QCOMPARE(f.acq().AppareilAcq[0], ph_);
        QVERIFY(ph_->VoieSerieOK);
        QCOMPARE(f.argumentTransmis, chemin(QStringLiteral("DEMO.TM2")));
        QVERIFY(banc.dialogues_->vus.isEmpty());
    }

    void optionTrace() {
        // With the key removed, the option reads as true.
        ouvreReglages()->remove(QStringLiteral("FichierTrace/Actif"));
        QVERIFY(TAcquisition::LitTraceActif());
        TAcquisition::EcritTraceActif(false);
        // false is stored as the string "0".
        QCOMPARE(ouvreReglages()->value(QStringLiteral("FichierTrace/Actif")).toString(),
                 QStringLiteral("0"));
        QVERIFY(!TAcquisition::LitTraceActif());
        TAcquisition::EcritTraceActif(true);
        QVERIFY(TAcquisition::LitTraceActif());
    }
};

// Builds the application object and runs every private slot of TstConfig in order.
QTEST_MAIN(TstConfig)
#include "tst_config.moc"
