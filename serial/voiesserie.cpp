/*
 * Owns the fifty port objects and binds instruments to them for an acquisition. The constructor
 * builds one closed port per COM number, each with the window's data-available handler and its own
 * trace file names. setVoieSerieApp points an instrument at its port and opens it with the
 * instrument's line settings, EnvoieDemande sends each request, TraceVoiesOuvertes adjusts tracing
 * once channels are bound, and LibereVoies sends the closing texts and closes the ports. With
 * simulationWTW set no port is touched, and the printout replay timers stand in for the device.
 */
#include "serial/voiesserie.h"

#include "base/cp1252.h"
#include "base/reglages.h"
#include "instruments/appareil.h"
#include "serial/tableports.h"

#include <algorithm>

TVoiesSerie::TVoiesSerie(TTriggerAvailEvent gestionnaire, QObject* parent)
    : QObject(parent), gestionnaire_(std::move(gestionnaire)) {
    // Every entry starts at port 1 until a radio group is filled.
    NumeroCom.fill(1);
    {
        const auto reglages = ouvreReglages();
        // The stored index is read plus one, so this run's trace files take the letter after the
        // stored one.
        indexFichierTrace = reglages->value(QStringLiteral("FichierTrace/Index"), 0).toInt() + 1;
    }
    // Past 25 the index wraps to 0: a stored 25 gives 26, reset to 0, whose letter is the
    // backtick.
    if (indexFichierTrace > 25 || indexFichierTrace < 0) indexFichierTrace = 0;
    const QString suffixe = lettreTrace();
    for (int n = 1; n <= nbrePorts; ++n) {
        auto port = std::make_unique<TApdComPort>(quint16(n));
        // Ports stay closed until setVoieSerieApp opens the ones an instrument uses.
        port->setAutoOpen(false);
        port->setTag(n);
        port->setOnTriggerAvail(gestionnaire_);
        // Bare names: the port writes them in the user's trace folder (dossierTraces()).
        const QString base = QStringLiteral("telmira_%1%2").arg(n).arg(suffixe);
        port->setLogName(base + QStringLiteral(".log"));
        port->setTraceName(base + QStringLiteral(".trc"));
        port->setTraceSize(32000);
        port->setLogSize(64000);
        ports_[n - 1] = std::move(port);
    }
}

TVoiesSerie::~TVoiesSerie() = default;

TApdComPort* TVoiesSerie::voieSerieCin(int n) const {
    return n >= 1 && n <= nbrePorts ? ports_[n - 1].get() : nullptr;
}

bool TVoiesSerie::setVoieSerieApp(Tappareil& Appareil, bool traceActive) {
    // The first replay timer runs only for a simulated instrument that sends on its own; any other
    // binding stops it.
    if (!(simulationWTW && Appareil.EnvoiDirect))
        TimerWTW1.stop();
    else if (!TimerWTW1.isActive())
        TimerWTW1.start();
    erreurLiaison.clear();
    if (simulationWTW) return true;
    // When the requested port is absent, the instrument is moved for good to the lowest-numbered
    // port that exists. If none exists, the number stays as it was, the second check fails again
    // and the reason names the port first asked for.
    if (!PortExiste(Appareil.ComNumber)) {
        const int demande = Appareil.ComNumber;
        for (int n = 1; n <= nbrePorts; ++n)
            if (PortExiste(n)) {
                Appareil.ComNumber = quint16(n);
                break;
            }
        if (!PortExiste(Appareil.ComNumber)) {
            erreurLiaison = raisonEchecOuverture(demande, cheminPort(demande));
            return false;
        }
    }
    TApdComPort* port = voieSerieCin(Appareil.ComNumber);
    if (!port) {
        erreurLiaison = QStringLiteral("COM%1 : port inconnu").arg(Appareil.ComNumber);
        return false;
    }
    // Bound before the line settings so the catch below can undo it; on failure the instrument is
    // left with no port.
    Appareil.VoieSerie = port;
    try {
        port->setOnTriggerAvail(gestionnaire_);
        port->setBaud(Appareil.Baud);
        port->setDataBits(Appareil.DataBits);
        port->setStopBits(Appareil.StopBits);
        // Parity codes beyond pSpace are clamped to it.
        port->setParity(TParity(qMin<int>(Appareil.Parite, pSpace)));
        port->setSWFlowOptions(Appareil.XonXoff ? swfBoth : swfNone);
        port->setHWFlowOptions(Appareil.RTSCTS ? THWFlowOptionSet{hwfUseRTS, hwfRequireCTS}
                                               : THWFlowOptionSet{});
        port->setOpen(true);
        port->setTracing(traceActive ? tlOn : tlOff);
        port->setLogging(traceActive ? tlOn : tlOff);
        // The flag is cleared after sending, so the initialisation text goes out once per
        // instrument, not on every rebind.
        if (Appareil.InitialisationAfaire) {
            port->PutString(Appareil.ChaineInit);
            Appareil.InitialisationAfaire = false;
        }
    } catch (const EAPDException& e) {
        erreurLiaison = e.texte();
        Appareil.VoieSerie = nullptr;
        return false;
    }
    return true;
}

void TVoiesSerie::EnvoieDemande(Tappareil& Appareil, const std::function<void()>& TraiteReponse) {
    if (Appareil.EnvoiDirect) {
        if (TraiteReponse) TraiteReponse();
        return;
    }
    if (!Appareil.VoieSerieOK) return;
    // The pause is turned into whole ticks by integer division, so one shorter than tickMs gives
    // no wait at all.
    if (Appareil.Attente > 0) WaitTicks(Appareil.Attente / tickMs, true);
    // The wait handles events: the set-up may have been released or the port closed meanwhile.
    TApdComPort* port = Appareil.VoieSerie;
    if (!Appareil.VoieSerieOK || !port || !port->Open()) return;
    // Stale input is dropped and ChaineLue emptied before sending, so what is read afterwards
    // answers this request.
    port->FlushInBuffer();
    Appareil.ChaineLue.clear();
    try {
        port->PutString(Appareil.Demande);
    } catch (const EAPDException&) {
        // The device went away during the cycle; the channel then reports no answer.
    }
}

void TVoiesSerie::TraceVoiesOuvertes(bool traceActive, bool eteindre) {
    if (!traceActive && !eteindre) return;
    // tlDump writes what has been recorded so far and stops recording; closed ports are left
    // alone.
    const TTraceLogState etat = traceActive ? tlOn : tlDump;
    for (const auto& port : ports_)
        if (port->Open()) {
            port->setTracing(etat);
            port->setLogging(etat);
        }
}

void TVoiesSerie::LibereVoies(std::span<Tappareil* const> appareils) {
    QList<TApdComPort*> ports;
    for (Tappareil* a : appareils) {
        if (!a || !a->VoieSerie) continue;
        TApdComPort* port = a->VoieSerie;
        if (a->DeblocageAfaire && port->Open()) {
            try {
                port->PutString(a->ChaineFin);
            } catch (const EAPDException&) {
            }
        }
        // A port shared by several instruments is listed once, so it is closed only after all
        // their release texts.
        if (!ports.contains(port)) ports << port;
    }
    for (TApdComPort* port : ports) {
        if (port->Tracing() == tlOn) {
            port->setTracing(tlDump);
            port->setLogging(tlDump);
        }
        // The release text must reach the instrument before the line is dropped.
        const qint64 ms =
            port->Baud() > 0 ? 20000 * qint64(TApdComPort::tailleTampon) / port->Baud() : 1000;
        port->attendEmission(int(std::clamp<qint64>(ms, 200, 10000)));
        port->setOpen(false);
    }
}

bool TVoiesSerie::estWTW3310(const QString& NomAppareil) {
    return NomAppareil.contains(QStringLiteral("WTW 3310"), Qt::CaseSensitive);
}

const std::array<QByteArray, 8>& TVoiesSerie::enregistrementWTW() {
    // Built once on first call: each of the eight lines is converted to Windows-1252 and given a
    // CR LF ending, and the empty ones become bare line ends.
    static const std::array<QByteArray, 8> lignes = [] {
        const char* textes[8] = {"02.01.2011  22:57:15",    "pH 3310",
                                 "No.s\u00e9r 08510607",    "",
                                 "Num\u00e9ro ID: 1",       "pH 7.37 17.6\u00b0C, AR, +++",
                                 "_______________________", ""};
        std::array<QByteArray, 8> l;
        for (int i = 0; i < 8; ++i)
            l[i] = versCp1252(QString::fromUtf8(textes[i])) + "\r\n";
        return l;
    }();
    return lignes;
}
