/*
 * Implements TFormDDE, which hands data to Kalvento. Each transfer first puts the text on the
 * clipboard. It then opens a fresh local-socket connection to Kalvento's command channel, sends a
 * CP1252 item header and a NUL-terminated macro, and disconnects. Kalvento is probed under the
 * upper-case service name, then the mixed-case one. When neither answers and a program path is
 * known, the program is started detached and polled until it answers or the wait runs out. Each
 * failure shows one message, and a data transfer's message points the user to the clipboard copy.
 */
#include "exchange/transfertkalvento.h"

#include "base/canallocal.h"
#include "base/cp1252.h"
#include "base/dialogues.h"
#include "base/utilitaires.h"
#include "exchange/canalcommande.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

namespace {
const QString ServiceMajuscules = QStringLiteral("KALVENTO");
const QString Service = QStringLiteral("Kalvento");
const QString ImpossibleDeLancer = QStringLiteral("Impossible de lancer Kalvento");
#ifdef Q_OS_WIN
const QString Executable = QStringLiteral("kalvento.exe");
#else
const QString Executable = QStringLiteral("kalvento");
#endif
// Every connection attempt, every wait for written bytes and the wait for disconnection is capped
// at this many milliseconds.
constexpr int connexionMs = 1000;
constexpr int pasAttenteMs = 50;

bool existe(const QString& chemin) {
    return !chemin.isEmpty() && QFileInfo(chemin).isFile();
}

// Turns the busy cursor on at construction and off at destruction, so every return path of
// EnvoieDonnees clears it, including an exception. It keeps a reference to the function, not a
// copy, so that function must outlive this object.
class Occupe {
public:
    explicit Occupe(const std::function<void(bool)>& sablier) : sablier_(sablier) {
        if (sablier_) sablier_(true);
    }
    ~Occupe() {
        if (sablier_) sablier_(false);
    }
    Occupe(const Occupe&) = delete;
    Occupe& operator=(const Occupe&) = delete;

private:
    const std::function<void(bool)>& sablier_;
};
} // namespace

TFormDDE::TFormDDE(std::function<QString()> TexteDonnees,
                   std::function<void(const QString&)> MetPressePapiers,
                   const QString& dossierCanaux)
    : CheminApplication(TrouveKalvento()), texteDonnees_(std::move(TexteDonnees)),
      metPressePapiers_(std::move(MetPressePapiers)), dossierCanaux_(dossierCanaux) {}

QString TFormDDE::Macro(Tenvoi Ordre) {
    switch (Ordre) {
    case eAdd:
        return QStringLiteral("CLIP|ADD");
    case eLoad:
        return QStringLiteral("CLIP|LOAD");
    case ePlus:
        return QStringLiteral("CLIP|PLUS");
    case eFocus:
        return QStringLiteral("FOCUS");
    }
    // Reached only by a value outside the enum; the empty macro still goes out as a lone NUL byte.
    return {};
}

QString TFormDDE::TrouveKalvento() {
    // The stored value is a folder; one written without its final separator still counts.
    const auto dans = [](const QString& dossier) {
        return dossier.isEmpty() ? QString() : AvecBarreFinale(dossier) + Executable;
    };
    // The first candidate naming an existing file wins. An empty setting yields an empty
    // candidate, which existe rejects.
    const QStringList candidats = {
        dans(QSettings(Service, Service).value(QStringLiteral("Path")).toString()),
        dans(QSettings(Service).value(QStringLiteral("Path")).toString()),
        dans(QCoreApplication::applicationDirPath()),
        QStandardPaths::findExecutable(Executable),
    };
    for (const QString& c : candidats)
        if (existe(c)) return c;
    return {};
}

bool TFormDDE::KalventoRepond() const {
    return repond({ServiceMajuscules, Service});
}

QString TFormDDE::canal(const QString& service) const {
    return canal::CheminCanal(service, canal::TopicDDE, dossierCanaux_);
}

// Kalvento runs while its channel answers; the test leaves no connection behind.
bool TFormDDE::repond(const QStringList& services) const {
    for (const QString& s : services) {
        TSocketLocal essai;
        essai.connectToServer(canal(s));
        if (essai.waitForConnected(connexionMs)) {
            essai.abort();
            return true;
        }
    }
    return false;
}

// The window waits, as it always did while Kalvento starts, but no longer than needed.
bool TFormDDE::attend(const QStringList& services, int ms) const {
    const QDeadlineTimer fin(ms);
    for (;;) {
        if (repond(services)) return true;
        if (fin.hasExpired()) return false;
        // Each round tries every name, then sleeps 50 ms, or less when less time remains, so the
        // deadline is not overshot by a full step.
        QThread::msleep(
            static_cast<unsigned long>(std::min<qint64>(pasAttenteMs, fin.remainingTime())));
    }
}

bool TFormDDE::connecte(TSocketLocal& client, const QString& service) const {
    client.connectToServer(canal(service));
    if (!client.waitForConnected(connexionMs)) return false;
    // The conversation links to Kalvento's item, as its clients always have.
    client.write(versCp1252(QChar::fromLatin1(canal::Entete) + canal::ItemKalvento) + '\0');
    return true;
}

bool TFormDDE::Execute(Tenvoi Ordre) {
    // Samples that did not reach Kalvento are on the clipboard: the user is told how to keep
    // them.
    const bool donnees = Ordre == eAdd || Ordre == eLoad;
    const auto echec = [donnees](const QString& texte) {
        dialogues().message(
            donnees ? texte + QStringLiteral("\nLes données sont dans le presse-papiers : "
                                             "collez-les dans un tableur, ou enregistrez-les "
                                             "par « Fichier » → « Enregistre nouveau fichier ».")
                    : texte);
    };
    try {
        const QStringList services = {ServiceMajuscules, Service};
        // Starts Kalvento only when no name answers and a path exists. The result of attend is
        // ignored because the connection attempts below decide success.
        if (!repond(services) && !CheminApplication.isEmpty() &&
            QProcess::startDetached(CheminApplication, {}))
            attend(services, attenteLancementMs);

        TSocketLocal client;
        // Tries the upper-case name first. On failure it gives the mixed-case name up to
        // attenteSecondNomMs to appear, then tries it once.
        if (!connecte(client, ServiceMajuscules)) {
            attend({Service}, attenteSecondNomMs);
            if (!connecte(client, Service)) {
                echec(ImpossibleDeLancer);
                return false;
            }
        }
        // The macro is sent without waiting for Kalvento to carry it out.
        const QByteArray macro = versCp1252(Macro(Ordre)) + '\0';
        // A partial write counts as failure. The loop then waits until the buffer is empty or one
        // wait times out.
        bool envoye = client.write(macro) == macro.size();
        client.flush();
        while (envoye && client.bytesToWrite() > 0)
            envoye = client.waitForBytesWritten(connexionMs);
        client.disconnectFromServer();
        // The disconnection may finish at once; the wait is needed only while the socket is still
        // connected.
        if (client.state() != TSocketLocal::UnconnectedState)
            client.waitForDisconnected(connexionMs);
        if (!envoye)
            echec(Ordre == eFocus ? QStringLiteral("?") : QStringLiteral("Transfert non exécuté"));
        return envoye;
    } catch (...) {
        echec(ImpossibleDeLancer);
        return false;
    }
}

bool TFormDDE::EnvoieDonnees(bool DDE, bool NouvellePage) {
    const Occupe occupe(Sablier);
    // The clipboard is filled whenever both callbacks are set, even when DDE is false, in which
    // case the call returns true without contacting Kalvento.
    if (metPressePapiers_ && texteDonnees_) metPressePapiers_(texteDonnees_());
    if (!DDE) return true;
    return Execute(NouvellePage ? eAdd : eLoad);
}

bool TFormDDE::EnvoiePage(bool nouvellePageChoisie, bool& PagePermise) {
    // After a failed transfer Kalvento holds no data set to add a page to.
    if (!EnvoieDonnees(true, nouvellePageChoisie && PagePermise)) return false;
    PagePermise = true;
    return true;
}
