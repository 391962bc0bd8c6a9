// Screenshots of the analysis: two titrations run by the engine of the main window against the
// simulated burette and beaker (HCl, then acetic acid, both 20 mL at 0.1 mol/L by sodium
// hydroxide at 0.1 mol/L), on pseudo-terminals, the clock driven by this program. Writes
// equivalence.png (the acetic acid run with its equivalence and half-equivalence) and
// references.png (the HCl run kept as a reference beside the acetic one). Without a screen:
//   QT_QPA_PLATFORM=offscreen captures_analyse [output folder, default docs/captures]
#include "tests/commun/bancfenetre.h"

#include "base/fichierini.h"
#include "base/utilitaires.h"
#include "becher.h"
#include "burette/buretters232.h"
#include "burettesimulee.h"
#include "instruments/listeappareil.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

namespace {
bool enregistre(QWidget& fenetre, const QString& chemin) {
    banc::laisse(200);
    const bool ok = fenetre.grab().save(chemin);
    std::printf("%s %s\n", ok ? "écrit" : "ÉCHEC", qPrintable(chemin));
    return ok;
}

// One titration of the acid named, to its end; false when it does not end.
bool titre(BancAcquisition<TCinetiqueMain>& banc, const QString& acide, Tappareil& ph, int com) {
    QElapsedTimer chrono;
    chrono.start();
    const auto secondes = [&] { return double(chrono.nsecsElapsed()) / 1E9; };
    ReglagesBurette rb;
    rb.capacite = 25;
    rb.dureeReset = 0;
    BuretteSimulee simulee(rb);
    TerminalSimule ligneBurette;
    ligneBurette.setRepondeur(
        [&](const QByteArray& recu) { return simulee.recoit(recu, secondes()); });
    banc::pointeCom(com, ligneBurette.slave());
    ReglagesBecher rp;
    rp.choisit(acide);
    rp.constanteTemps = 0;
    Becher becher(rp, [&](double t) { return simulee.volume(t); });
    InstrumentSimule phmetre(2, [&](int, const QByteArray&) {
        return QByteArray::number(becher.pH(secondes()), 'f', 3) + "\r";
    });
    TAcquisition& f = banc.a();
    TburetteRS232& b = f.burette();
    b.ComNumber = quint16(com);
    banc.prepare({&ph}, maBuretteTelmira);
    if (f.EtatAcq != eaAttente) return false;
    b.ecrit("GDM6000,0", 6);
    b.vitesseVerse = 6000;
    b.VolumeMin = 0.05;
    b.VolumeMax = 0.5;
    b.ecartSensible = 0.1;
    if (!banc.tick(500, [&] { return !estNaN(ph.ValeurCourante); })) return false;
    f.InfosPage.Commentaire = {acide == QLatin1String("hcl")
                                   ? QStringLiteral("HCl 0,1 mol/L")
                                   : QStringLiteral("acide acétique 0,1 mol/L")};
    banc.fenetre->EnregistreBtnClick();
    for (int cycles = 0; f.EtatAcq == eaEnCours && cycles < 3000; ++cycles) {
        const int demandes = phmetre.demandes;
        if (!banc.tick(500, [&] {
                return phmetre.demandes > demandes && f.VoieCourante == 0 && f.Reponse;
            }))
            return false;
        banc::laisse(2);
    }
    return f.EtatAcq == eaTerminee;
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString demande =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/captures");
    QDir().mkpath(demande);
    const QString sortie = QDir(demande).absolutePath();
    QTemporaryDir prive;
    banc::reglagesPrives(prive);
    QDir::setCurrent(prive.path());
    banc::aucunPort();

    auto ancien = installeModuleAppareils(std::make_unique<TModuleAppareils>(QString()));
    auto ph = appareilSurDemande(2, "M\r");
    ph->Precision = 4;
    BancAcquisition<TCinetiqueMain> banc;
    TCinetiqueMain& fenetre = *banc.fenetre;
    fenetre.acq().burette().LitIni(QStringLiteral("BuretteTelmira"),
                                   TFichierIni::depuisOctets(catalogueEmbarque()));
    fenetre.resize(1280, 800);
    fenetre.show();
    int echecs = 0;
    if (!titre(banc, QStringLiteral("hcl"), *ph, 7)) return 2;
    fenetre.acq().GardeReference();
    if (!titre(banc, QStringLiteral("acetique"), *ph, 8)) return 2;
    echecs += !enregistre(fenetre, sortie + QStringLiteral("/references.png"));
    fenetre.acq().MontreReference(0, false);
    echecs += !enregistre(fenetre, sortie + QStringLiteral("/equivalence.png"));
    installeModuleAppareils(std::move(ancien));
    return echecs;
}
