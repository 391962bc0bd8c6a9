/*
 * A test dialog for one instrument description. prepare sets the description and the simulation
 * flag before each showing. On a program-initiated show, FormActivate either starts the replay or
 * opens the port with tracing and logging and borrows it, then sends the init string or starts a
 * measure. A measure clears ChaineLue, sends the request unless EnvoiDirect is set, and starts a
 * single-shot timer. Incoming bytes collect in ChaineLue until TimerTimer decodes and logs them.
 * FormClose, reached from done and from the destructor, stops everything and gives the port back.
 */
#include "dialogs/testdlg.h"

#include "base/utilitaires.h"
#include "dialogs/ecran.h"
#include "instruments/appareil.h"
#include "instruments/decodage.h"
#include "instruments/notation.h"

#include <QBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {
// What a window left open keeps of a talkative instrument's stream.
constexpr qsizetype tailleMaxChaineLue = 4096;
} // namespace

TTestDlg::TTestDlg(QWidget* parent)
    : QDialog(parent),
      rejeu([this](TApdComPort* CP, quint16 Count) { TriggerAvailTest(CP, Count); }) {
    setObjectName(QStringLiteral("TestDlg"));
    setWindowTitle(QStringLiteral("Test"));
    auto* pile = new QHBoxLayout(this);
    MemoTest = new QPlainTextEdit(this);
    MemoTest->setObjectName(QStringLiteral("MemoTest"));
    MemoTest->setReadOnly(true);
    pile->addWidget(MemoTest, 1);

    auto* boutons = new QVBoxLayout;
    const auto bouton = [&](const QString& texte, const char* nom) {
        return Bouton(texte, nom, this, boutons);
    };
    MesureBtn = bouton(QStringLiteral("Nouvelle mesure"), "MesureBtn");
    InitBtn = bouton(QStringLiteral("&Initialiser"), "InitBtn");
    FinBtn = bouton(QStringLiteral("&Libérer"), "FinBtn");
    boutons->addStretch(1);
    CloseBtn = bouton(QStringLiteral("Fermer"), "CloseBtn");
    pile->addLayout(boutons);

    Timer.setSingleShot(true);
    connect(&Timer, &QTimer::timeout, this, &TTestDlg::TimerTimer);
    connect(MesureBtn, &QPushButton::clicked, this, &TTestDlg::MesureBtnClick);
    connect(InitBtn, &QPushButton::clicked, this, &TTestDlg::InitBtnClick);
    connect(FinBtn, &QPushButton::clicked, this, &TTestDlg::FinBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
    AdapteEcran(this);
    resize(460, 360);
}

TTestDlg::~TTestDlg() {
    // This also gives the port back when the dialog is destroyed without passing through done.
    FormClose();
}

void TTestDlg::prepare(Tappareil* appareil, bool simulation) {
    Appareil = appareil;
    simulationWTW = simulation;
}

void TTestDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) FormActivate();
    QDialog::showEvent(event);
}

void TTestDlg::log(const QString& ligne) {
    MemoTest->appendPlainText(ligne);
}

void TTestDlg::FormActivate() {
    MemoTest->clear();
    MesureBtn->setEnabled(true);
    // Without a description the log is only cleared and nothing is sent.
    if (!Appareil) return;
    if (simulationWTW) {
        rejeu.demarre();
    } else if (TApdComPort* port = Appareil->VoieSerie) {
        // Errors opening the port are logged rather than propagated, and the port is still
        // borrowed.
        try {
            port->setOpen(true);
            port->setTracing(tlOn);
            port->setLogging(tlOn);
        } catch (const EAPDException& e) {
            log(QStringLiteral("Erreur de la voie série : ") + e.texte());
        }
        emprunt_.emprunte(port,
                          [this](TApdComPort* CP, quint16 Count) { TriggerAvailTest(CP, Count); });
    }
    InitBtn->setVisible(!Appareil->ChaineInit.isEmpty());
    FinBtn->setVisible(!Appareil->ChaineFin.isEmpty());
    // When there is an init string only that string is sent, and the first measure is left to its
    // button.
    if (!Appareil->ChaineInit.isEmpty())
        InitBtnClick();
    else
        MesureBtnClick();
}

void TTestDlg::Envoie(const QByteArray& octets) {
    TApdComPort* port = emprunt_.port();
    // In simulation nothing is sent, because the replay supplies the answer.
    if (simulationWTW || !port) return;
    try {
        // Flushing discards earlier bytes, so the answer read afterwards follows this request.
        port->FlushInBuffer();
        port->PutString(octets);
    } catch (const EAPDException& e) {
        log(QStringLiteral("Erreur de la voie série : ") + e.texte());
    }
}

void TTestDlg::MesureBtnClick() {
    if (!Appareil) return;
    Appareil->ChaineLue.clear();
    // The button stays disabled until TimerTimer re-enables it.
    MesureBtn->setEnabled(false);
    log(QString());
    if (!Appareil->EnvoiDirect) {
        log(QStringLiteral("Envoi de :"));
        log(CodeEnTexte(Appareil->Demande));
        Envoie(Appareil->Demande);
    }
    // The wait adds 500 ms to the instrument's delay, while the log shows the bare delay. For
    // example, Delai = 1000 arms 1500 ms.
    Timer.start(Appareil->Delai + 500);
    log(QStringLiteral("Attente de %1ms").arg(Appareil->Delai));
}

void TTestDlg::InitBtnClick() {
    if (!Appareil) return;
    log(QStringLiteral("Envoi de :"));
    log(CodeEnTexte(Appareil->ChaineInit));
    Envoie(Appareil->ChaineInit);
}

void TTestDlg::FinBtnClick() {
    if (!Appareil) return;
    log(QStringLiteral("Envoi de :"));
    log(CodeEnTexte(Appareil->ChaineFin));
    Envoie(Appareil->ChaineFin);
}

void TTestDlg::TriggerAvailTest(TApdComPort* CP, quint16 Count) {
    for (int i = 0; i < Count; ++i) {
        quint8 octet = 0;
        if (CP) {
            if (!CP->CharReady()) break;
            octet = CP->GetChar();
        } else if (simulationWTW) {
            octet = rejeu.LitOctet();
        }
        if (!Appareil) continue;
        // Tab, LF, CR and bytes from 32 upward are kept, and other control bytes are dropped. A
        // byte left at 0, when neither source supplied one, is dropped the same way.
        if (octet == 9 || octet == 10 || octet == 13 || octet >= 32)
            Appareil->ChaineLue.append(char(octet));
    }
    // Only the last 4096 bytes are kept. For example, at 5000 bytes the first 904 are removed.
    if (Appareil && Appareil->ChaineLue.size() > tailleMaxChaineLue)
        Appareil->ChaineLue.remove(0, Appareil->ChaineLue.size() - tailleMaxChaineLue);
}

void TTestDlg::TimerTimer() {
    Timer.stop();
    if (!Appareil) return;
    Tappareil& A = *Appareil;
    log(QStringLiteral("Chaine reçue :"));
    // ReponseEnLignes fills liste, and the lines are then logged one by one.
    ReponseEnLignes(A.ChaineLue, liste);
    for (const QString& ligne : std::as_const(liste))
        log(ligne);
    GardeDerniereReponse(A);
    A.SetValeurCourante();
    if (A.lecture == TLecture::Illisible) log(QStringLiteral("Réponse illisible"));
    if (A.lecture == TLecture::Inattendue) log(QStringLiteral("Réponse inattendue"));
    if (A.depassement) log(QStringLiteral("Valeur >mini ou <maxi"));
    log(QStringLiteral("Valeur lue : ") + A.SymboleGrandeur + QLatin1Char('=') +
        FormatGeneral(A.ValeurCourante, A.Precision, 2, separateurDecimal()) + A.UniteGrandeur);
    MesureBtn->setEnabled(true);
}

void TTestDlg::FormClose() {
    Timer.stop();
    rejeu.arrete();
    // Tracing and logging were switched on only for a real port, so only a real port has them
    // dumped.
    if (!simulationWTW)
        if (TApdComPort* port = emprunt_.port()) {
            // The trace and log of the test are written to their files.
            port->setTracing(tlDump);
            port->setLogging(tlDump);
        }
    emprunt_.rend();
    // Once Appareil is cleared, bytes or timeouts that arrive after closing are ignored, because
    // each handler returns or skips on a null description.
    Appareil = nullptr;
}

void TTestDlg::done(int r) {
    FormClose();
    QDialog::done(r);
}
