// Draws the device configuration dialog's five tabs, the terminal window, the device file
// management and the channel configuration dialogs into PNG files,
// with a catalogue instrument played on pseudo-terminals. Runs without a screen:
//   QT_QPA_PLATFORM=offscreen captures_appareils [output folder, default docs/captures]
#include "dialogs/cfgappdlg.h"
#include "dialogs/choixconfigdlg.h"
#include "dialogs/configdlg.h"
#include "dialogs/terminalform.h"
#include "instruments/listeappareil.h"
#include "serial/voiesserie.h"
#include "tests/commun/banc.h"
#include "tests/commun/terminalsimule.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// Lets pending events run for 100 ms first, so the widget is drawn before it is grabbed. A failed
// save returns false, and main folds that into its exit code.
bool enregistre(QWidget& fenetre, const QString& chemin) {
    banc::laisse(100);
    const bool ok = fenetre.grab().save(chemin);
    std::printf("%s %s\n", ok ? "écrit" : "ÉCHEC", qPrintable(chemin));
    return ok;
}

// An instrument that answers every order with a pH reading.
QByteArray repond(const QByteArray& recu) {
    // Bytes arriving without a CR get no answer. Once a CR is seen, the whole reading is sent
    // back.
    return recu.contains('\r') ? QByteArrayLiteral("pH 7.02\r\n") : QByteArray();
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString demande =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/captures");
    QDir().mkpath(demande);
    const QString sortie = QDir(demande).absolutePath();
    // Settings, working folder and port table are redirected before any simulated line is pointed
    // at, so nothing touches the user's setup.
    QTemporaryDir prive;
    banc::reglagesPrives(prive);
    QDir::setCurrent(prive.path());
    banc::aucunPort();
    // COM1 to COM3 each lead to a simulated terminal that answers with repond.
    TerminalSimule com1, com2, com3;
    for (auto [n, t] : {std::pair{1, &com1}, std::pair{2, &com2}, std::pair{3, &com3}}) {
        banc::pointeCom(n, t->slave());
        t->setRepondeur(repond);
    }

    // The device file lives in the private folder. The run stops with code 1 if loading fails or
    // the catalogue instrument is missing.
    TModuleAppareils module(prive.filePath(QStringLiteral("appareils.INI")));
    if (!module.ChargeAppareils()) return 1;
    Tappareil* ph = module.ChercheAppareil(QStringLiteral("CONSORT C3010 (pH)"));
    if (!ph) return 1;
    // The shared serial lines' handler simply discards every byte that is available.
    TVoiesSerie voies([](TApdComPort* CP, quint16 Count) {
        for (int i = 0; CP && i < Count; ++i)
            (void)CP->GetChar();
    });

    bool ok = true;
    {
        TConfigDlg dlg(voies, [](int) {});
        dlg.AppareilCourant = ph;
        dlg.show();
        // Names in the tab order; page 0 becomes configuration-grandeur.png, and so on.
        const char* noms[] = {"grandeur", "voie-serie", "format", "aide-pilotage", "pilotage"};
        for (int page = 0; page < 5; ++page) {
            dlg.Notebook->setCurrentIndex(page);
            // On the driving tab, an order is sent with CR, and the capture waits for the answer
            // 7.02 so the exchange appears in the image.
            if (page == TConfigDlg::pPilotage) {
                dlg.OrdreEdit->setText(QStringLiteral("GETPH"));
                dlg.EnvoiCRBtn->click();
                banc::attend(
                    [&] { return dlg.Memo1->toPlainText().contains(QStringLiteral("7.02")); });
            }
            ok &= enregistre(
                dlg, QDir(sortie).filePath(
                         QStringLiteral("configuration-%1.png").arg(QLatin1String(noms[page]))));
        }
        dlg.reject();
    }
    {
        // The instrument needs its serial line before the terminal window can send on it.
        if (!voies.setVoieSerieApp(*ph, false)) return 1;
        TTerminalForm terminal(*ph, voies);
        terminal.show();
        terminal.OrdreEdit->setText(QStringLiteral("GETPH"));
        terminal.EnvoiCRLFBtn->click();
        banc::attend(
            [&] { return terminal.Memo1->toPlainText().contains(QStringLiteral("7.02")); });
        ok &= enregistre(terminal, QDir(sortie).filePath(QStringLiteral("terminal.png")));
        terminal.close();
    }
    {
        bool recente = true;
        TChoixConfigDlg gestion(
            TGestionAppareils{module, voies, recente, {}, [] { return true; }, {}});
        gestion.show();
        ok &= enregistre(gestion, QDir(sortie).filePath(QStringLiteral("gestion-appareils.png")));
        // modif is cleared before the dialog is rejected.
        gestion.modif = false;
        gestion.reject();
    }
    {
        TCfgAppDlg voie(voies, {}, [](int) {});
        voie.prepare(ph, 0, false);
        voie.show();
        ok &= enregistre(voie, QDir(sortie).filePath(QStringLiteral("appareil-voie.png")));
        voie.reject();
    }
    // Exits with 0 only if every capture was saved, since each result is ANDed into ok.
    return ok ? 0 : 1;
}
