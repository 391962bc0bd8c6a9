/*
 * Headless recording and command-line helpers. Enregistre checks everything it can before touching
 * instruments: options, output extensions, whether the files can be written, the set-up file, the
 * instrument module and the named ports. It then loads a TAcquisition, refuses channels or modes
 * that need a user, and sets up continuous streaming and class publication when asked. Signals
 * print progress to the journal and end the Qt event loop when the run finishes or Ctrl+C arrives.
 * Afterwards it writes the table and the optional graph. Each failure returns one code from
 * Sortie, and these codes match the help text.
 */
#include "app/enregistreur.h"

#include "acquisition/acquisition.h"
#include "app/signaux.h"
#include "base/emplacement.h"
#include "base/fichierini.h"
#include "base/horloge.h"
#include "base/reglages.h"
#include "base/utilitaires.h"
#include "burette/buretters232.h"
#include "classe/publication.h"
#include "display/exportgraphe.h"
#include "exchange/fluxcontinu.h"
#include "exchange/tableur.h"
#include "instruments/appareil.h"
#include "instruments/listeappareil.h"
#include "serial/tableports.h"
#include "settings/duree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <QTimer>

namespace {
// Process exit codes; their values are the ones listed in the help text.
enum Sortie { fini = 0, ligneCommande = 2, miseEnPlace = 3, fichier = 4, port = 5, vide = 6 };

// "<what> : <instruments> — <reason>", the reason starting with the COM number and its path.
QString ligneProbleme(const QString& quoi, const QString& appareils, const QString& raison) {
    // With no instrument name, only the reason follows the colon.
    return quoi + QStringLiteral(" : ") +
           (appareils.isEmpty() ? raison : appareils + QStringLiteral(" — ") + raison);
}

// The ports a set-up file names, checked before anything is bound: without a window nobody
// would notice an instrument moved to another port. One line per port, with the instruments
// on it and the reason the window gives.
QStringList PortsAbsents(const QString& nom) {
    const TFichierIni ini(TAcquisition::NomFichierConfig(nom));
    const QString section = QStringLiteral("Acquisition");
    // The channel count is clamped so that a damaged file cannot drive the loop past MaxVoies; a
    // missing key counts as one channel.
    const int voies = std::clamp(ini.ReadInteger(section, QStringLiteral("Nvoies"), 1), 0,
                                 int(TAcquisition::MaxVoies));
    QList<int> ports;
    QList<QStringList> appareils;
    for (int i = 0; i < voies; ++i) {
        // A missing key means COM 1. Each absent port is listed once (ports and appareils are kept
        // index for index), and each instrument name appears once per port.
        const int com = ini.ReadInteger(section, QStringLiteral("COM%1").arg(i), 1);
        if (PortExiste(com)) continue;
        qsizetype k = ports.indexOf(com);
        if (k < 0) {
            k = ports.size();
            ports << com;
            appareils << QStringList();
        }
        const QString appareil = ini.ReadString(section, QStringLiteral("Nom%1").arg(i), QString());
        // A channel with no name still gets its port reported.
        if (!appareil.isEmpty() && !appareils[k].contains(appareil)) appareils[k] << appareil;
    }
    QStringList lignes;
    for (qsizetype k = 0; k < ports.size(); ++k)
        lignes << ligneProbleme(QStringLiteral("Port absent"),
                                appareils[k].join(QStringLiteral(", ")),
                                raisonEchecOuverture(ports[k], cheminPort(ports[k])));
    return lignes;
}

// A file that can be written there, tried before the run rather than after it.
bool Inscriptible(const QString& chemin) {
    // A link in place of the file is refused. QSaveFile writes to a temporary file, and
    // cancelWriting discards it, so an existing file is left untouched.
    if (estLien(chemin)) return false;
    QSaveFile essai(chemin);
    const bool ouvert = essai.open(QIODevice::WriteOnly);
    essai.cancelWriting();
    return ouvert;
}

// "mesures.txt" is backed up in "mesures-secours.txt" while it is recorded.
QString tableSecours(const QString& sortie) {
    const QFileInfo f(sortie);
    // Only the last suffix is dropped: "mesures.utf8.csv" gives "mesures.utf8-secours.txt" in the
    // same folder.
    return f.dir().filePath(f.completeBaseName() + QStringLiteral("-secours.txt"));
}

QString LigneProgres(const TAcquisition& a, int i) {
    const TEchantillons& g = a.graphe;
    // A continuous run goes on past the store's size and past midnight; its abscissas need the
    // grid's digits (3 would show 2048 and 2049 alike).
    const bool continu = a.modeContinu();
    // The number starts at 1 and is padded to four places; echantillonsDecales() is added so
    // numbering goes on past the store in a continuous run.
    QString ligne = QStringLiteral("%1  %2=%3 %4")
                        .arg(i + 1 + a.echantillonsDecales(), 4)
                        .arg(g.mondeX.Nom, a.TexteAbscisse(i), g.mondeX.Unite);
    for (int v = 0; v < g.NbreVoies; ++v)
        if (const Tappareil* A = a.AppareilAcq[v])
            ligne += QStringLiteral("  ") + A->NomValeurUnite(g.mondeY[v].valeur[i]);
    // The elapsed time is shown only in the two clock-driven modes; a continuous run counts across
    // days.
    if (a.ModeAcq == maTemps || a.ModeAcq == maAppareilMaitre)
        ligne += QStringLiteral("  (") +
                 FormatDuree(qint32(continu ? EcartSecondesJours(heureDuJour(), a.InstantDebut)
                                            : EcartSecondes(heureDuJour(), a.InstantDebut))) +
                 QLatin1Char(')');
    return ligne;
}
} // namespace

// The exit codes listed here must stay in step with Sortie and AnalyseFichier.
QString TexteAideLigneCommande() {
    return QStringLiteral(
        "Utilisation :\n"
        "  telmira [FICHIER.tm2|.kw3|.txt|.csv]\n"
        "      ouvre la fenêtre ; une configuration donnée est chargée, un fichier de\n"
        "      données ouvert (à la copie déjà ouverte, s'il y en a une).\n"
        "  telmira --acquiert CONFIG.tm2\n"
        "      ouvre la fenêtre, charge la configuration et lance l'acquisition dès que les\n"
        "      appareils ont répondu (10 s au plus) ; une copie déjà ouverte reçoit\n"
        "      seulement le fichier.\n"
        "  telmira --enregistre CONFIG.tm2 --sortie FICHIER [--graphique GRAPHE]\n"
        "      enregistre sans fenêtre jusqu'à la fin de la durée, du nombre de points ou\n"
        "      du dosage (Ctrl+C arrête et garde ce qui est enregistré), puis écrit FICHIER\n"
        "      (.kw3, .txt, .csv, .utf8.csv : CSV UTF-8 avec « ; », .fods : classeur\n"
        "      OpenDocument) et, demandé, le graphique GRAPHE (.pdf, .svg ou .png).\n"
        "      Codes de sortie : 0 terminé, 2 ligne de commande, 3 configuration\n"
        "      inutilisable, 4 fichier non inscriptible, 5 port absent, 6 rien enregistré.\n"
        "  telmira --enregistre CONFIG.tm2 --sortie FICHIER.txt|.csv --continu\n"
        "      enregistrement continu (base de temps ou appareil maître) : chaque\n"
        "      échantillon est ajouté à FICHIER dès qu'il est pris, jusqu'à l'arrêt.\n"
        "  telmira --analyse FICHIER.kw3|.txt|.csv\n"
        "      écrit le point d'équivalence et la demi-équivalence de chaque courbe qui a\n"
        "      un saut, puis la droite ajustée sur chaque voie (pente, ordonnée à l'origine,\n"
        "      r²), une ligne chacun. Codes de sortie : 0 lu, 2 ligne de commande,\n"
        "      3 fichier illisible.\n"
        "      --publie mqtt://HOTE:PORT publie la mesure au courtier de la classe\n"
        "      (--banc NOM : nom du banc, le nom de l'ordinateur par défaut).\n"
        "  telmira --classe [mqtt://HOTE:PORT]\n"
        "      ouvre la vue de la classe : une tuile par banc publiant sur ce courtier\n"
        "      (celui des réglages « Classe » par défaut).\n"
        "  telmira --macro \"MACRO\"\n"
        "      envoie une macro (CONFIG|LOAD(chemin), GETDATA...) à la copie ouverte.\n"
        "  telmira --aide\n"
        "      affiche cette aide.\n");
}

bool ParametresPublication(const QString& adresse, const QString& banc,
                           std::optional<TParametresPublication>& parametres) {
    const TReglagesClasse reglages = LitReglagesClasse(*ouvreReglages());
    // No address and class publication off means no publication. This succeeds only if no --banc
    // was given, so a bench name on its own is refused.
    if (adresse.isEmpty() && !reglages.actif) return banc.isEmpty();
    TParametresPublication p;
    p.connexion.hote = reglages.hote;
    p.connexion.port = reglages.port;
    p.connexion.utilisateur = reglages.utilisateur;
    p.connexion.motDePasse = reglages.motDePasse;
    p.connexion.tls = reglages.tls;
    p.connexion.fichierCA = reglages.fichierCA;
    // The settings come first; an address given on the command line is then parsed over them, and
    // an address that cannot be parsed is refused.
    if (!adresse.isEmpty() && !LitAdresseMqtt(adresse, p.connexion)) return false;
    if (p.connexion.hote.isEmpty()) return false;
    // The bench name comes from the command line, then the settings, then the default.
    p.banc = !banc.isEmpty() ? banc : !reglages.banc.isEmpty() ? reglages.banc : NomBancParDefaut();
    // MQTT uses '/' as the topic separator and '+' and '#' as wildcards, so a name holding them is
    // refused.
    if (p.banc.contains(QLatin1Char('/')) || p.banc.contains(QLatin1Char('+')) ||
        p.banc.contains(QLatin1Char('#')))
        return false;
    parametres = p;
    return true;
}

int Enregistre(const QStringList& arguments, QTextStream& journal) {
    QString config, sortie, graphique, adresse, banc;
    bool continu = false;
    // Options can come in any order, and a repeated option keeps its last value. An unknown word,
    // or an option missing its value, stops with code 2.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--enregistre") && i + 1 < arguments.size())
            config = arguments[++i];
        else if (a == QLatin1String("--sortie") && i + 1 < arguments.size())
            sortie = arguments[++i];
        else if (a == QLatin1String("--continu"))
            continu = true;
        else if (a == QLatin1String("--graphique") && i + 1 < arguments.size())
            graphique = arguments[++i];
        else if (a == QLatin1String("--publie") && i + 1 < arguments.size())
            adresse = arguments[++i];
        else if (a == QLatin1String("--banc") && i + 1 < arguments.size())
            banc = arguments[++i];
        else {
            journal << QStringLiteral("Option inconnue ou incomplète : ") << a << '\n'
                    << TexteAideLigneCommande();
            return ligneCommande;
        }
    }
    if (config.isEmpty() || sortie.isEmpty()) {
        journal << QStringLiteral("Il faut --enregistre CONFIG.tm2 et --sortie FICHIER.\n")
                << TexteAideLigneCommande();
        return ligneCommande;
    }
    std::optional<TParametresPublication> publication;
    if (!ParametresPublication(adresse, banc, publication)) {
        journal << QStringLiteral("Adresse ou nom de banc refusé : ") << adresse << ' ' << banc
                << '\n';
        return ligneCommande;
    }
    // Only the last suffix is compared, so ".utf8.csv" passes as "csv".
    const QString extension = QFileInfo(sortie).suffix().toLower();
    if (extension != QLatin1String("kw3") && extension != QLatin1String("txt") &&
        extension != QLatin1String("csv") && extension != QLatin1String("fods")) {
        journal << QStringLiteral("Le fichier de sortie doit finir par .kw3, .txt, .csv, "
                                  ".utf8.csv ou .fods : ")
                << sortie << '\n';
        return ligneCommande;
    }
    const TTypeDonnees type = TypeDonnees(sortie);
    // This check covers only --continu on the command line; a set-up file asking for continuous
    // recording is checked further down.
    if (continu && type != TTypeDonnees::Texte && type != TTypeDonnees::CSV) {
        journal << QStringLiteral("L'enregistrement continu écrit un tableau .txt ou .csv : ")
                << sortie << '\n';
        return ligneCommande;
    }
    if (!graphique.isEmpty() && !ExtensionGraphe(graphique)) {
        journal << QStringLiteral("Le graphique doit finir par .pdf, .svg ou .png : ") << graphique
                << '\n';
        return ligneCommande;
    }
    // Both outputs are tried before any port is opened, so a long run is not lost because it
    // cannot be saved; an empty graph name is skipped.
    for (const QString& f : {sortie, graphique})
        if (!f.isEmpty() && !Inscriptible(f)) {
            journal << QStringLiteral("Impossible d'écrire ") << f << '\n';
            return fichier;
        }
    const QString nomConfig = TAcquisition::NomFichierConfig(config);
    if (!QFileInfo(nomConfig).isFile()) {
        journal << QStringLiteral("Fichier de configuration introuvable : ") << nomConfig << '\n';
        return miseEnPlace;
    }
    // Flushed so that the lines so far appear before instrument loading does anything.
    journal.flush();
    if (!moduleAppareils().ChargeAppareils()) return miseEnPlace;
    // Absent ports give code 5 before any channel is bound.
    if (const QStringList absents = PortsAbsents(nomConfig); !absents.isEmpty()) {
        for (const QString& l : absents)
            journal << l << '\n';
        return port;
    }

    TAcquisition acq;
    // A backup table of its own, beside the output: a window running meanwhile keeps its own.
    acq.NomFichierSauvegarde = tableSecours(sortie);
    moduleAppareils().LitBurette(acq.burette());
    // The requested mode is read straight from the file, because LitConfig can leave ModeAcq
    // different from it, as the burette check below shows.
    const int modeDemande = TFichierIni(nomConfig).ReadInteger(QStringLiteral("Acquisition"),
                                                               QStringLiteral("Mode"), 0);
    // A set-up file with no channel is as unusable as one that fails to load.
    if (!acq.LitConfig(nomConfig) || acq.graphe.NbreVoies == 0) {
        journal << QStringLiteral("Configuration inutilisable : ") << nomConfig << '\n';
        return miseEnPlace;
    }
    // A titration whose burette cannot be used is not silently turned into a time base.
    if (modeDemande == maBuretteTelmira && acq.ModeAcq != maBuretteTelmira) {
        journal << QStringLiteral("Burette absente ou muette sur COM%1 (%2)")
                       .arg(acq.burette().ComNumber)
                       .arg(cheminPort(acq.burette().ComNumber))
                << '\n';
        return port;
    }
    bool refuse = false;
    for (int v = 0; v < acq.graphe.NbreVoies; ++v) {
        const Tappareil* A = acq.AppareilAcq[v];
        // A channel passes only if it has an instrument and its serial line is working. Every
        // failing channel is reported before the return, so a single attempt lists them all.
        if (A && A->VoieSerieOK) continue;
        // The window's reason for a port that is there but cannot be opened (held, refused).
        const QString raison = !A ? QStringLiteral("voie %1 sans appareil").arg(v + 1)
                               : acq.erreurPort(v).isEmpty()
                                   ? raisonEchecOuverture(A->ComNumber, cheminPort(A->ComNumber))
                                   : acq.erreurPort(v);
        journal << ligneProbleme(QStringLiteral("Port inutilisable"),
                                 A ? A->NomAppareil : QString(), raison)
                << '\n';
        refuse = true;
    }
    if (refuse) return port;
    // These modes wait for a user to enter each point, which a run without a window cannot do.
    if (acq.ModeAcq == maIncrement || acq.ModeAcq == maClavier) {
        journal << QStringLiteral("Ce mode demande quelqu'un au clavier : l'enregistrement sans "
                                  "fenêtre prend la base de temps, l'appareil maître ou le "
                                  "dosage.\n");
        return miseEnPlace;
    }

    // The option of the set-up file counts as well as the command line's.
    continu = continu || acq.EnregistrementContinu;
    if (continu) {
        if (acq.ModeAcq != maTemps && acq.ModeAcq != maAppareilMaitre) {
            journal << QStringLiteral("L'enregistrement continu prend la base de temps ou "
                                      "l'appareil maître.\n");
            return miseEnPlace;
        }
        // This covers a set-up file asking for continuous recording, which the command-line check
        // did not see.
        if (extension == QLatin1String("kw3")) {
            journal << QStringLiteral("L'enregistrement continu écrit un tableau .txt ou .csv : ")
                    << sortie << '\n';
            return ligneCommande;
        }
        // The run streams straight to the output file without asking for one.
        acq.EnregistrementContinu = true;
        acq.ChoixFichierContinu = false;
        acq.FichierContinu = sortie;
    }
    journal << QStringLiteral("Enregistrement de %1 voie(s) vers %2")
                   .arg(acq.graphe.NbreVoies)
                   .arg(sortie);
    if (continu)
        journal << QStringLiteral(", en continu jusqu'à l'arrêt");
    else if (acq.ModeAcq == maTemps)
        journal << QStringLiteral(", durée %1, δt %2 s")
                       .arg(FormatDuree(acq.DureeMesure))
                       .arg(acq.DeltatMesure);
    journal << '\n';
    journal.flush();
    std::unique_ptr<TPublicationClasse> publieur;
    if (publication) {
        // The publisher follows acq; its errors go to the journal, and it starts before the run so
        // the first samples can be sent.
        publieur = std::make_unique<TPublicationClasse>(acq, *publication);
        QObject::connect(publieur.get(), &TPublicationClasse::erreur, &acq,
                         [&journal](const QString& texte) {
                             journal << texte << '\n';
                             journal.flush();
                         });
        publieur->Demarre();
        journal << QStringLiteral("Publication vers %1://%2:%3, banc %4\n")
                       .arg(publication->connexion.tls ? QStringLiteral("mqtts")
                                                       : QStringLiteral("mqtt"))
                       .arg(publication->connexion.hote)
                       .arg(publication->connexion.port)
                       .arg(publication->banc);
    }
    // Each sample's line is flushed at once, so a log being watched keeps up with the run.
    QObject::connect(&acq, &TAcquisition::echantillonAjoute, &acq, [&](int i) {
        journal << LigneProgres(acq, i) << '\n';
        journal.flush();
    });
    QObject::connect(&acq, &TAcquisition::problemeChange, &acq, [&](const QString& texte) {
        journal << (texte.isEmpty() ? QStringLiteral("Toutes les voies répondent") : texte) << '\n';
        journal.flush();
    });
    // Queued, so the quit happens once the event loop is running and the other handlers of
    // acquisitionTerminee have returned.
    QObject::connect(&acq, &TAcquisition::acquisitionTerminee, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    TSignauxArret signaux;
    QObject::connect(&signaux, &TSignauxArret::arretDemande, &acq, [&] {
        journal << QStringLiteral("Arrêt demandé : ce qui est enregistré est gardé.\n");
        journal.flush();
        // During a run, Termine ends it; otherwise the event loop is quit directly.
        if (acq.EtatAcq == eaEnCours)
            acq.Termine();
        else
            QCoreApplication::quit();
    });
    // A titration or a master instrument records a first sample at once: it waits for the
    // channels' first readings, as a user does before pressing "Acquérir" (10 s at most).
    if (acq.ModeAcq != maTemps) {
        // Events are processed in 50 ms waits until every channel has a reading or 10 s have
        // passed. After that the run starts anyway.
        QTimer attente;
        attente.setSingleShot(true);
        attente.start(10000);
        while (!acq.VoiesLues() && attente.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    acq.Acquerir();
    // A continuous run with no stream could not open its output: code 4.
    if (continu && !acq.fluxContinu()) return fichier;
    // The loop runs only if the run is still going; one that ended at once goes straight to
    // saving.
    if (acq.EtatAcq == eaEnCours) QCoreApplication::exec();
    acq.LibereVoies();
    // The samples the broker has not acknowledged yet get some time to leave.
    if (publieur) publieur->Arrete(10000);
    if (continu) {
        acq.FermeContinu();
        const TFluxContinu& flux = *acq.fluxContinu();
        journal << QStringLiteral("%1 échantillons écrits dans %2")
                       .arg(flux.lignesEcrites())
                       .arg(flux.fichier());
        if (flux.lignesEnAttente() > 0)
            journal
                << QStringLiteral(" ; %1 non écrits (disque plein ?)").arg(flux.lignesEnAttente());
        journal << '\n';
        // Nothing written gives code 6, some lines still pending give code 4, otherwise 0.
        return flux.lignesEcrites() == 0 ? vide : flux.lignesEnAttente() > 0 ? fichier : fini;
    }

    const int n = acq.graphe.NbrePoints;
    if (n == 0) {
        journal << QStringLiteral("Aucun échantillon enregistré.\n");
        return vide;
    }
    // If the output cannot be written, the backup table is left in place.
    if (!acq.EnregistreFichier(sortie)) return fichier;
    // The output holds it all: its backup is of no more use.
    if (!estLien(acq.NomFichierSauvegarde)) QFile::remove(acq.NomFichierSauvegarde);
    journal << QStringLiteral("%1 échantillons écrits dans %2\n").arg(n).arg(sortie);
    if (graphique.isEmpty()) return fini;
    // The graph is built from the recorded page alone, after the table is written, so a failure
    // here loses no data.
    TPageGraphe page(acq.pageDonnees(), DateDonnees(), PoliceGraphe());
    // The channels' ranges, as the window sets them from the instruments' descriptions.
    for (int v = 0; v < acq.graphe.NbreVoies; ++v)
        if (const Tappareil* A = acq.AppareilAcq[v])
            page.stock.mondeY[v].SetMinMax(A->ValMini, A->ValMaxi);
    // A graph that cannot be written gives code 4, even though the table was saved.
    if (!page.exporte(graphique)) {
        journal << QStringLiteral("Impossible d'écrire ") << graphique << '\n';
        return fichier;
    }
    journal << QStringLiteral("Graphique écrit dans %1\n").arg(graphique);
    return fini;
}
