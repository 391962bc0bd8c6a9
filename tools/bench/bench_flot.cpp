// A flood of random bytes on an instrument's line: the processor time the acquisition's thread
// spends to swallow it, beside a reference measured in the same run (a bare port whose handler
// drains the same flood byte by byte). Medians of alternated runs.
#include "acquisition/acquisition.h"
#include "base/dialogues.h"
#include "instruments/appareil.h"
#include "serial/apdcomport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Each trial waits until this many bytes have been counted on the reading side. The writer sends
// them in 64 KiB blocks, so 16 MiB makes 256 blocks.
constexpr qsizetype octetsParEssai = 16 * 1024 * 1024;

// Only the calling thread's processor time is counted, user plus system, through RUSAGE_THREAD.
// The writer thread's cost therefore stays out of the figure. For example, 1 s and 250000 µs gives
// 1.25.
double secondesFil() {
    rusage r{};
    ::getrusage(RUSAGE_THREAD, &r);
    const auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(r.ru_utime) + s(r.ru_stime);
}

// One pseudo-terminal per trial, destroyed with its block. The slave side is put in raw mode so
// the random bytes pass unchanged, with no echo, line editing or CR translation.
struct Pty {
    int maitre = -1;
    int esclave = -1;
    Pty() {
        char nom[256] = {};
        // On failure both descriptors stay -1 and no name is published.
        if (::openpty(&maitre, &esclave, nom, nullptr, nullptr) != 0) return;
        termios t{};
        ::tcgetattr(esclave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(esclave, TCSANOW, &t);
        // The slave's name is published before the port or the instrument is built, since each
        // trial declares its Pty first.
        qputenv("TELMIRA_COM1", nom);
    }
    ~Pty() {
        ::close(esclave);
        ::close(maitre);
    }
};

// Writes the flood from another thread while the event loop runs, then lets the reader drain.
double mesure(const Pty& pty, const std::function<qint64()>& recus) {
    // Set by the writer once its last block is written; atomic because the main thread polls it.
    std::atomic<bool> fini = false;
    std::thread flot([&] {
        // A fixed seed makes every trial, reference and engine alike, receive the same byte
        // sequence.
        std::mt19937 alea(42);
        QByteArray bloc(64 * 1024, 0);
        for (qsizetype ecrit = 0; ecrit < octetsParEssai; ecrit += bloc.size()) {
            for (char& c : bloc)
                c = char(alea());
            // write may accept only part of what remains while the reader has not drained the
            // line, so the loop resumes at offset n. A result of 0 or less abandons the rest of
            // that block.
            for (qsizetype n = 0; n < bloc.size();) {
                const ssize_t k =
                    ::write(pty.maitre, bloc.constData() + n, size_t(bloc.size() - n));
                if (k <= 0) break;
                n += k;
            }
        }
        fini = true;
    });
    // Measured on the main thread, which runs the event loop and therefore the port's handlers.
    const double cpu0 = secondesFil();
    // Both conditions must hold: the writer has finished and the counter has reached the full
    // volume. Each pass lets pending events run for at most 5 ms.
    while (!fini || recus() < octetsParEssai)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double cpu = secondesFil() - cpu0;
    // Joined before returning, so the thread is gone before the Pty it writes to is closed.
    flot.join();
    return cpu;
}

// The vector is taken by value, so sorting leaves the caller's copy untouched. With the 5 runs
// here, this returns the element at index 2.
double mediane(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dossier;
    // Test mode and both settings paths point at the temporary folder, so the run neither reads
    // nor writes the user's settings.
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dossier.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dossier.path());
    installeDialogues(std::make_unique<DialoguesScriptes>());
    std::vector<double> moteur;
    std::vector<double> reference;
    // The reference and the engine alternate within each trial, so a change in machine load during
    // the run affects both series.
    for (int essai = 0; essai < 5; ++essai) {
        {
            Pty pty;
            TApdComPort port(1);
            port.setBaud(115200);
            qint64 recus = 0;
            // Reads at most Count bytes and stops early when none is ready. Each byte read is
            // counted.
            port.setOnTriggerAvail([&](TApdComPort* CP, quint16 Count) {
                for (int i = 0; i < Count && CP->CharReady(); ++i, ++recus)
                    (void)CP->GetChar();
            });
            port.setOpen(true);
            reference.push_back(mesure(pty, [&] { return recus; }));
        }
        {
            Pty pty;
            Tappareil a;
            a.NomAppareil = QStringLiteral("Flot");
            a.SymboleGrandeur = QStringLiteral("pH");
            a.UniteGrandeur.clear();
            a.EnvoiDirect = true;
            a.Demande = "pH";
            a.DebutNombre = 3;
            a.Baud = 115200;
            a.ValMaxi = 14;
            TAcquisition acq;
            acq.AppareilAcq[0] = &a;
            acq.graphe.NbreVoies = 1;
            acq.ModeAcq = maTemps;
            acq.InitAttente();
            // The bytes the port took from the line: what the engine was handed.
            qint64 recus = 0;
            TApdComPort* port = a.VoieSerie;
            // The acquisition must have given the instrument its serial line; without one the
            // bench exits with code 1.
            if (!port) return 1;
            // The engine's own handler is wrapped, not replaced. The bytes it consumes are the
            // drop in pending bytes across the call: for example, 300 before and 44 after adds
            // 256.
            const TTriggerAvailEvent gestionnaire = port->OnTriggerAvail();
            port->setOnTriggerAvail([&](TApdComPort* CP, quint16 Count) {
                const int avant = CP->octetsEnAttente();
                gestionnaire(CP, Count);
                recus += avant - CP->octetsEnAttente();
            });
            moteur.push_back(mesure(pty, [&] { return recus; }));
        }
    }
    // 16 MiB per trial gives mo = 16.
    const double mo = double(octetsParEssai) / (1024 * 1024);
    std::printf(
        "Flot aléatoire, %.0f Mio par essai, 5 essais alternés (médianes, processeur du fil "
        "de l'acquisition)\n",
        mo);
    std::printf("  référence (port seul, octet par octet) : %.3f s, %.1f ms/Mio\n",
                mediane(reference), 1000 * mediane(reference) / mo);
    std::printf("  moteur d'acquisition                    : %.3f s, %.1f ms/Mio (%.2f x la "
                "référence)\n",
                mediane(moteur), 1000 * mediane(moteur) / mo, mediane(moteur) / mediane(reference));
    return 0;
}
