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

// The simulated burette and beaker, made anew for each titration; their lines exist before the
// window, whose port table is read when it is built.
struct Paillasse {
    QElapsedTimer chrono;
    std::unique_ptr<BuretteSimulee> burette;
    std::unique_ptr<Becher> becher;
    TerminalSimule ligneBurette;
    InstrumentSimule phmetre{2, [this](int, const QByteArray&) {
                                 return becher
                                            ? QByteArray::number(becher->pH(secondes()), 'f', 3) +
                                                  "\r"
                                            : QByteArray("7.000\r");
                             }};
    Paillasse() {
        chrono.start();
        ligneBurette.setRepondeur([this](const QByteArray& recu) {
            return burette ? burette->recoit(recu, secondes()) : QByteArray();
        });
        banc::pointeCom(7, ligneBurette.slave());
    }
    double secondes() const { return double(chrono.nsecsElapsed()) / 1E9; }
};

// One titration of the acid named, to its end; false when it does not end.
bool titre(BancAcquisition<TCinetiqueMain>& banc, Paillasse& p, const QString& acide,
           Tappareil& ph) {
    ReglagesBurette rb;
    rb.capacite = 25;
    rb.dureeReset = 0;
    p.burette = std::make_unique<BuretteSimulee>(rb);
    ReglagesBecher rp;
    rp.choisit(acide);
    rp.constanteTemps = 0;
    p.becher = std::make_unique<Becher>(rp, [&p](double t) { return p.burette->volume(t); });
    TAcquisition& f = banc.a();
    TburetteRS232& b = f.burette();
    b.ComNumber = 7;
    banc.prepare({&ph}, maBuretteTelmira);
    if (f.EtatAcq != eaAttente) {
        std::printf("burette absente (état %d)\n", int(f.EtatAcq));
        return false;
    }
    b.ecrit("GDM6000,0", 6);
    b.vitesseVerse = 6000;
    b.VolumeMin = 0.05;
    b.VolumeMax = 0.5;
    b.ecartSensible = 0.1;
    if (!banc.tick(500, [&] { return !estNaN(ph.ValeurCourante); })) {
        std::printf("pH-mètre muet\n");
        return false;
    }
    f.InfosPage.Commentaire = {acide == QLatin1String("hcl")
                                   ? QStringLiteral("HCl 0,1 mol/L")
                                   : QStringLiteral("acide acétique 0,1 mol/L")};
    banc.fenetre->EnregistreBtnClick();
    for (int cycles = 0; f.EtatAcq == eaEnCours && cycles < 3000; ++cycles) {
        const int demandes = p.phmetre.demandes;
        if (!banc.tick(500, [&] {
                return p.phmetre.demandes > demandes && f.VoieCourante == 0 && f.Reponse;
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

    Paillasse paillasse;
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
    if (!titre(banc, paillasse, QStringLiteral("hcl"), *ph)) return 2;
    fenetre.acq().GardeReference();
    if (!titre(banc, paillasse, QStringLiteral("acetique"), *ph)) return 2;
    echecs += !enregistre(fenetre, sortie + QStringLiteral("/references.png"));
    fenetre.acq().MontreReference(0, false);
    echecs += !enregistre(fenetre, sortie + QStringLiteral("/equivalence.png"));
    installeModuleAppareils(std::move(ancien));
    return echecs;
}
