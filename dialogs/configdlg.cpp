/*
 * Lays out and drives the device description editor. The constructor builds five tabs and a column
 * of buttons. showEvent picks the opening tab and FormActivate copies the current Tappareil into
 * the controls. EcritControles does the reverse and is the one commit point used by OK, by "&Test"
 * and by entering "Pilotage"; the last two then call AffecteVoieSerie, which borrows the
 * description's port through emprunt_ and routes its incoming bytes to TriggerAvail. FormClose,
 * reached from done and the destructor, closes a port the dialog opened and gives the borrowed
 * handler back.
 */
#include "dialogs/configdlg.h"
#include "dialogs/groupesconfig.h"

#include "base/cp1252.h"
#include "base/dialogues.h"
#include "base/utilitaires.h"
#include "dialogs/ecran.h"
#include "dialogs/envoimemo.h"
#include "dialogs/setrs232rg.h"
#include "dialogs/testdlg.h"
#include "instruments/appareil.h"
#include "instruments/listeappareil.h"
#include "instruments/notation.h"
#include "serial/lignesrecues.h"
#include "serial/voiesserie.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

using namespace configdlg;

namespace {
// The stability threshold as the dialog shows it: empty when there is none.
QString deriveEnTexte(const Tappareil& A) {
    // A NaN threshold, or one at or below 1e-25, counts as none and shows an empty field.
    // EcritControles compares the field with this same text, so an untouched empty field leaves
    // Derive as stored.
    return !estNaN(A.Derive) && A.Derive > 1e-25 ? A.FormatApp(A.Derive) : QString();
}
} // namespace

TConfigDlg::TConfigDlg(TVoiesSerie& voies, std::function<void(int)> aide, QWidget* parent)
    : QDialog(parent), voies_(voies), aide_(std::move(aide)) {
    setObjectName(QStringLiteral("ConfigDlg"));
    setWindowTitle(QStringLiteral("Configuration d'appareil Telmira"));
    auto* rangee = new QHBoxLayout(this);
    Notebook = new QTabWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    rangee->addWidget(Notebook, 1);
    CreeGrandeur();
    CreeVoieSerie();
    CreeFormat();
    CreeAidePilotage();
    CreePilotage();

    auto* panneau = new QVBoxLayout;
    OKBtn = Bouton(QStringLiteral("&OK"), "OKBtn", this);
    OKBtn->setDefault(true);
    CancelBtn = Bouton(QStringLiteral("Abandon"), "CancelBtn", this);
    HelpBtn = Bouton(QStringLiteral("Aide"), "HelpBtn", this);
    TestBtn = Bouton(QStringLiteral("&Test"), "TestBtn", this);
    ClearBtn = Bouton(QStringLiteral("&RàZ"), "ClearBtn", this);
    // ClearBtn goes below the stretch, at the foot of the column, and stays hidden until
    // "Pilotage" has a bound port.
    for (QPushButton* b : {OKBtn, CancelBtn, HelpBtn, TestBtn})
        panneau->addWidget(b);
    panneau->addStretch(1);
    panneau->addWidget(ClearBtn);
    rangee->addLayout(panneau);
    HelpBtn->setVisible(bool(aide_));
    ClearBtn->hide();

    connect(OKBtn, &QPushButton::clicked, this, &TConfigDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TConfigDlg::HelpBtnClick);
    connect(TestBtn, &QPushButton::clicked, this, &TConfigDlg::TestBtnClick);
    connect(ClearBtn, &QPushButton::clicked, this, &TConfigDlg::ClearBtnClick);
    // The code sets majEnCours_ around its own tab switches, so only a tab the user picks reaches
    // NotebookChange and binds the port.
    connect(Notebook, &QTabWidget::currentChanged, this, [this](int page) {
        if (!majEnCours_) NotebookChange(page);
    });
    AdapteEcran(this);
}

TConfigDlg::~TConfigDlg() {
    FormClose();
}

bool TConfigDlg::eventFilter(QObject* objet, QEvent* event) {
    // Return and Enter typed in the order field are swallowed, so they cannot press the default OK
    // button and close the dialog; sending is left to the Envoi buttons.
    if (objet == OrdreEdit && event->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent*>(event)->key();
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter) return true;
    }
    return QDialog::eventFilter(objet, event);
}

void TConfigDlg::showEvent(QShowEvent* event) {
    // Only showings the program asks for reset the flags and the tab; a spontaneous show, such as
    // the window being restored, leaves them as they were.
    if (!event->spontaneous()) {
        voieSerieAffecte = false;
        simulationWTW = false;
        majEnCours_ = true;
        // The first showing opens on the data format; later ones where the user left, but
        // not on "Pilotage": viewing a description neither commits its controls nor binds its
        // port, the user's going to that tab does.
        if (!dejaMontre_)
            Notebook->setCurrentIndex(pFormat);
        else if (Notebook->currentIndex() == pPilotage)
            Notebook->setCurrentIndex(pGrandeur);
        dejaMontre_ = true;
        ClearBtn->hide();
        majEnCours_ = false;
        FormActivate();
    }
    QDialog::showEvent(event);
}

void TConfigDlg::FormActivate() {
    if (!AppareilCourant) return;
    Tappareil& A = *AppareilCourant;
    majEnCours_ = true;
    // The old spelling is rewritten in the description itself, so the change stays even if the
    // dialog is then abandoned.
    if (A.nomGrandeur.compare(QStringLiteral("CONDUCTANCE"), Qt::CaseInsensitive) == 0)
        A.nomGrandeur = QStringLiteral("conductivité");
    int item = -1;
    // The last match among the first indexAutre entries wins. The "autre" entry at indexAutre is
    // compared separately below.
    for (int i = 0; i < indexAutre; ++i)
        if (grandeurs[i].compare(A.nomGrandeur, Qt::CaseInsensitive) == 0) item = i;
    // Example: "pH" selects its own entry, and an empty name or the "autre" text selects
    // indexAutre. "oxygène dissous" matches neither, so it takes the else branch.
    if (item >= 0 || A.nomGrandeur.trimmed().isEmpty() ||
        A.nomGrandeur.compare(grandeurs[indexAutre], Qt::CaseInsensitive) == 0) {
        nomGrandeurCombo->setCurrentIndex(item >= 0 ? item : indexAutre);
    } else {
        // A quantity of its own (oxygène dissous, concentration...) is shown as it is, so that
        // confirming the dialog does not turn it into "autre".
        nomGrandeurCombo->setCurrentIndex(-1);
        nomGrandeurCombo->setEditText(A.nomGrandeur);
    }
    // The 8 characters bound what is typed; a longer stored text is shown whole, not cut.
    EditSymbole->setMaxLength(std::max<int>(8, int(A.SymboleGrandeur.size())));
    EditSymbole->setText(A.SymboleGrandeur);
    EditUnite->setText(A.UniteGrandeur);
    EditNomAppareil->setText(A.NomAppareil);
    EditMin->setText(A.FormatApp(A.ValMini));
    EditMax->setText(A.FormatApp(A.ValMaxi));
    PrecisionSE->setValue(A.Precision);
    const QString derive = deriveEnTexte(A);
    DeriveEdit->setMaxLength(std::max<int>(8, int(derive.size())));
    DeriveEdit->setText(derive);

    SetRS232RG(Comports, A.ComNumber, voies_.NumeroCom);
    // A port that is not there, or a speed the list does not hold, is shown unchosen and kept
    // as it is, never replaced by the first port or the usual speed.
    if (!PortsExistants().contains(int(A.ComNumber))) {
        QButtonGroup* ports = Comports->findChild<QButtonGroup*>();
        if (ports) {
            ports->setExclusive(false);
            for (QAbstractButton* b : ports->buttons())
                b->setChecked(false);
            ports->setExclusive(true);
        }
    }
    // Example: 9600 is item 5 of vitesses. 14400 is not found, so -1 is passed and no speed is
    // checked.
    const auto vitesse = std::find(vitesses.begin(), vitesses.end(), A.Baud);
    choisitRG(BaudsRG, vitesse != vitesses.end() ? int(vitesse - vitesses.begin()) : -1);
    choisitRG(ParityRG, A.Parite);
    // The items run downward from 8 data bits, so 8 is item 0 and 7 is item 1, and 1 stop bit is
    // item 0. EcritControles reverses the same mapping.
    choisitRG(DatabitsRG, 8 - A.DataBits);
    choisitRG(StopbitsRG, A.StopBits - 1);
    RTSCTSbox->setChecked(A.RTSCTS);
    XonXoffBox->setChecked(A.XonXoff);

    choisitRG(EnvoiDonneesRG, A.EnvoiDirect ? 1 : 0);
    choisitRG(FixeRG, A.FormatFixe ? 1 : 0);
    DelaiEdit->setText(QString::number(A.Delai));
    SeparateurSE->setValue(A.SeparateurChiffre);
    NbreCaracSE->setValue(A.NbreCarac);
    NbreLignesSE->setValue(A.NbreLignes);
    PosDebutSE->setValue(A.DebutNombre);
    NumeroOrdreSE->setValue(A.NumeroOrdre);
    EditDemande->setText(CodeEnTexte(A.Demande));
    EditDemandeBis->setText(CodeEnTexte(A.DemandeBis));
    EditInit->setText(CodeEnTexte(A.ChaineInit));
    EditFin->setText(CodeEnTexte(A.ChaineFin));
    EditVerif->setText(CodeEnTexte(A.TexteVerif));
    NumVerifSE->setValue(A.NumeroVerif);
    LectureCoeffCB->setChecked(A.LireCoeffUnite);
    LectureNomUniteCB->setChecked(A.LireNomUnite);
    DepassementCB->setChecked(A.FiltrageDepassement);
    lectureStabCB->setChecked(A.lectureSTAB);

    // Help lines keep their positions; only the empty ones after the last are left out.
    int derniere = Tappareil::nbreAides;
    while (derniere > 0 && A.AidePilotage[derniere - 1].isEmpty())
        --derniere;
    QStringList aides;
    for (int i = 0; i < derniere; ++i)
        aides << A.AidePilotage[i];
    PilotageMemo->setPlainText(aides.join(QLatin1Char('\n')));
    majEnCours_ = false;
    // Runs last because it reads PosDebutSE and EditDemande, which have just been filled.
    MajFormat();
}

void TConfigDlg::MajFormat() {
    if (!AppareilCourant) return;
    const bool continu = AppareilCourant->EnvoiDirect;
    const bool fixe = AppareilCourant->FormatFixe;
    // Data sent on request only relabels the order field. For continuous data, a start position
    // below 1 labels the texts as following the number, and 1 or more as preceding it.
    if (!continu) {
        LabelDemande->setText(QStringLiteral("Ordre pour obtenir les données"));
    } else if (PosDebutSE->value() < 1) {
        LabelDemande->setText(QStringLiteral("Texte après les données"));
        LabelDemandeBis->setText(QStringLiteral("Autre texte après les données"));
    } else {
        LabelDemande->setText(QStringLiteral("Texte avant les données"));
        LabelDemandeBis->setText(QStringLiteral("Autre texte avant les données"));
    }
    // Each control is hidden together with its parent widget, so its label goes with it. The start
    // position shows for a fixed format, or for continuous data that has a marker text.
    visibleAvec(NbreCaracSE)->setVisible(fixe);
    visibleAvec(PosDebutSE)->setVisible(fixe || (continu && !EditDemande->text().isEmpty()));
    visibleAvec(NbreLignesSE)->setVisible(!fixe);
    visibleAvec(NumeroOrdreSE)->setVisible(!fixe);
    visibleAvec(EditDemandeBis)->setVisible(continu);
}

QWidget* TConfigDlg::visibleAvec(QWidget* controle) const {
    return controle->parentWidget();
}

void TConfigDlg::FixeRGClick() {
    if (!AppareilCourant) return;
    AppareilCourant->FormatFixe = indexRG(FixeRG) == 1;
    MajFormat();
}

void TConfigDlg::EnvoiDonneesRGClick() {
    if (!AppareilCourant) return;
    AppareilCourant->EnvoiDirect = indexRG(EnvoiDonneesRG) == 1;
    MajFormat();
}

void TConfigDlg::PosDebutSEChange() {
    MajFormat();
}

void TConfigDlg::PrecisionSEChange() {
    if (!AppareilCourant) return;
    // The stored range is shown again with the stored precision (the new one applies at OK);
    // a value the user typed is kept, not silently put back.
    if (!EditMin->isModified())
        EditMin->setText(AppareilCourant->FormatApp(AppareilCourant->ValMini));
    if (!EditMax->isModified())
        EditMax->setText(AppareilCourant->FormatApp(AppareilCourant->ValMaxi));
}

void TConfigDlg::DelaiSpinUpClick() {
    bool ok = false;
    const int v = DelaiEdit->text().trimmed().toInt(&ok);
    if (!ok) return;
    // Example up: 250 rounds to 200 and becomes 300, while 5000 stays 5000. Down: 250 becomes 100,
    // and 100 stays. Text that is not an integer is left alone.
    const int h = (v / 100) * 100;
    DelaiEdit->setText(QString::number(h < 5000 ? h + 100 : h));
}

void TConfigDlg::DelaiSpinDownClick() {
    bool ok = false;
    const int v = DelaiEdit->text().trimmed().toInt(&ok);
    if (!ok) return;
    const int h = (v / 100) * 100;
    DelaiEdit->setText(QString::number(h > 100 ? h - 100 : h));
}

bool TConfigDlg::EcritControles() {
    saisieRefusee_ = false;
    if (!AppareilCourant) return false;
    Tappareil& A = *AppareilCourant;
    // Numbers are shown rounded: one left as shown keeps its stored value.
    const QString miniAffiche = A.FormatApp(A.ValMini);
    const QString maxiAffiche = A.FormatApp(A.ValMaxi);
    const QString deriveAffichee = deriveEnTexte(A);
    // The two format choices are written before the delay is checked, so they stay written even
    // when the delay is refused.
    A.FormatFixe = indexRG(FixeRG) == 1;
    A.EnvoiDirect = indexRG(EnvoiDonneesRG) == 1;
    bool ok = false;
    const uint delai = DelaiEdit->text().trimmed().toUInt(&ok);
    // The delay must fit its 16-bit field, so "70000" or "1,5" is refused. The Format tab is
    // opened with majEnCours_ set, so this switch does not try to bind the port.
    if (!ok || delai > 65535) {
        dialogues().erreur(
            QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(DelaiEdit->text()));
        saisieRefusee_ = true;
        majEnCours_ = true;
        Notebook->setCurrentIndex(pFormat);
        majEnCours_ = false;
        DelaiEdit->setFocus();
        return false;
    }
    A.Delai = quint16(delai);
    // A name's surrounding blanks would not survive the device file.
    A.NomAppareil = EditNomAppareil->text().trimmed();
    // Example: an edited "Oxygène Dissous" is stored as "oxygène dissous", and "PH" becomes "pH".
    A.nomGrandeur = nomGrandeurCombo->currentText().toLower();
    if (A.nomGrandeur == QStringLiteral("ph")) A.nomGrandeur = QStringLiteral("pH");
    A.UniteGrandeur = EditUnite->text();
    A.LireCoeffUnite = LectureCoeffCB->isChecked();
    A.LireNomUnite = LectureNomUniteCB->isChecked();
    A.FiltrageDepassement = DepassementCB->isChecked();
    A.lectureSTAB = lectureStabCB->isChecked();
    if (DeriveEdit->text() != deriveAffichee) A.Derive = LitNombre(DeriveEdit->text());
    A.SetCoeffUnite();
    A.SymboleGrandeur = EditSymbole->text();
    if (EditMin->text() != miniAffiche) A.ValMini = LitNombre(EditMin->text());
    if (EditMax->text() != maxiAffiche) A.ValMaxi = LitNombre(EditMax->text());
    A.Precision = PrecisionSE->value();
    A.SeparateurChiffre = quint8(SeparateurSE->value());
    A.NbreCarac = NbreCaracSE->value();
    A.NumeroVerif = NumVerifSE->value();
    A.DebutNombre = PosDebutSE->value();
    A.Demande = TexteEnCode(EditDemande->text());
    A.DemandeBis = TexteEnCode(EditDemandeBis->text());
    A.ChaineInit = TexteEnCode(EditInit->text());
    A.ChaineFin = TexteEnCode(EditFin->text());
    A.TexteVerif = TexteEnCode(EditVerif->text());
    A.NbreLignes = quint8(NbreLignesSE->value());
    A.NumeroOrdre = quint8(NumeroOrdreSE->value());
    // Item n of Comports stands for voies_.NumeroCom[n + 1]. When no item is checked (as for an
    // absent port), or the index runs past the table, ComNumber is kept. Radio groups with nothing
    // checked likewise keep their stored field.
    const int port = indexRS232RG(Comports);
    if (port >= 0 && port + 1 < int(voies_.NumeroCom.size()))
        A.ComNumber = quint16(voies_.NumeroCom[port + 1]);
    if (const int v = indexRG(BaudsRG); v >= 0) A.Baud = vitesses[std::size_t(v)];
    if (const int p = indexRG(ParityRG); p >= 0) A.Parite = quint8(p);
    if (const int d = indexRG(DatabitsRG); d >= 0) A.DataBits = quint16(8 - d);
    if (const int s = indexRG(StopbitsRG); s >= 0) A.StopBits = quint16(s + 1);
    A.RTSCTS = RTSCTSbox->isChecked();
    A.XonXoff = XonXoffBox->isChecked();
    // Lines beyond Tappareil::nbreAides are dropped, and missing lines clear their slots.
    const QStringList aides = PilotageMemo->toPlainText().split(QLatin1Char('\n'));
    for (int i = 0; i < Tappareil::nbreAides; ++i)
        A.AidePilotage[i] = i < aides.size() ? aides[i] : QString();
    return true;
}

void TConfigDlg::OKBtnClick() {
    if (!AppareilCourant) return;
    // The name is checked before anything is written, so a refused name leaves the description
    // untouched.
    const QString refus = refusNomAppareil(EditNomAppareil->text());
    if (!refus.isEmpty()) {
        dialogues().erreur(refus);
        Notebook->setCurrentIndex(pGrandeur);
        EditNomAppareil->setFocus();
        return;
    }
    if (EcritControles()) accept();
}

bool TConfigDlg::AffecteVoieSerie() {
    voieSerieAffecte = false;
    // A port bound for an earlier test is closed first: the settings may have changed.
    if (TApdComPort* ancien = emprunt_.port()) ancien->setOpen(false);
    emprunt_.rend();
    if (!AppareilCourant || !EcritControles()) return false;
    Tappareil& A = *AppareilCourant;
    // The WTW 3310 printout is simulated and needs no port. voieSerieAffecte stays false, so
    // FormClose has nothing to close.
    simulationWTW = TVoiesSerie::estWTW3310(A.NomAppareil);
    if (simulationWTW) return true;
    TApdComPort* port = voies_.voieSerieCin(A.ComNumber);
    if (!port) return false;
    A.VoieSerie = port;
    try {
        // The settings are applied while the port is closed, and the handler is taken before
        // opening so that bytes arriving at once go to TriggerAvail. A Parite value above pSpace
        // is passed as pSpace.
        port->setOpen(false);
        port->setBaud(A.Baud);
        port->setDataBits(A.DataBits);
        port->setStopBits(A.StopBits);
        port->setParity(TParity(qMin<int>(A.Parite, pSpace)));
        port->setSWFlowOptions(A.XonXoff ? swfBoth : swfNone);
        port->setHWFlowOptions(A.RTSCTS ? THWFlowOptionSet{hwfUseRTS, hwfRequireCTS}
                                        : THWFlowOptionSet{});
        emprunt_.emprunte(
            port, [this](TApdComPort* CP, quint16 Count) { TriggerAvail(CP, Count); },
            voies_.gestionnaire());
        port->setOpen(true);
    } catch (const EAPDException&) {
        // A failed test leaves no handler pointing here.
        emprunt_.rend();
        return false;
    }
    voieSerieAffecte = true;
    return true;
}

void TConfigDlg::TestBtnClick() {
    bool lie = AffecteVoieSerie();
    // A value the dialog refused is not worth a second try.
    if (!lie && !saisieRefusee_) lie = AffecteVoieSerie();
    if (!lie) return;
    if (!TestDlg_) TestDlg_ = new TTestDlg(this);
    TestDlg_->prepare(AppareilCourant, simulationWTW);
    TestDlg_->exec();
    // The port's handler is pointed back at TriggerAvail once the test window closes, whatever
    // that window did with it.
    if (TApdComPort* port = emprunt_.port())
        emprunt_.emprunte(port,
                          [this](TApdComPort* CP, quint16 Count) { TriggerAvail(CP, Count); });
    // The dialog becomes active again: its controls show what the test left.
    FormActivate();
}

void TConfigDlg::HelpBtnClick() {
    if (aide_) aide_(9);
}

void TConfigDlg::NotebookChange(int page) {
    ClearBtn->hide();
    if (page != pPilotage) return;
    // Entering "Pilotage" commits and binds. On failure the user is sent to Format when a value
    // was refused, and to Grandeur otherwise.
    if (AffecteVoieSerie()) {
        ClearBtn->show();
    } else {
        majEnCours_ = true;
        Notebook->setCurrentIndex(saisieRefusee_ ? pFormat : pGrandeur);
        majEnCours_ = false;
    }
}

void TConfigDlg::Envoie(const QByteArray& fin) {
    // The order goes out as Windows-1252 bytes with the chosen ending; the order alone, without
    // the ending, is passed as the text to note in Memo1.
    const QByteArray ordre = versCp1252(OrdreEdit->text());
    EnvoieEtNote(emprunt_.port(), ordre + fin, ordre, Memo1);
}

void TConfigDlg::EnvoiClick() {
    Envoie({});
}

void TConfigDlg::EnvoiCRClick() {
    Envoie(QByteArrayLiteral("\r"));
}

void TConfigDlg::EnvoiCRLFClick() {
    Envoie(QByteArrayLiteral("\r\n"));
}

void TConfigDlg::ClearBtnClick() {
    Memo1->clear();
}

void TConfigDlg::TriggerAvail(TApdComPort* CP, quint16 Count) {
    // A null CP falls back to the borrowed port. At most Count bytes are read, stopping early when
    // none is ready. Partial lines wait in tampon across calls, and each completed line is shown.
    TApdComPort* port = CP ? CP : emprunt_.port();
    for (int i = 0; i < Count; ++i) {
        if (!port || !port->CharReady()) break;
        if (const auto ligne = ajouteOctetLigne(tampon, port->GetChar(), true))
            Memo1->appendPlainText(QStringLiteral("Réception de : ") + depuisCp1252(*ligne));
    }
}

void TConfigDlg::FormClose() {
    // Only a port this dialog opened is closed, while rend runs in every case, so the handler is
    // given back even when no port was bound.
    if (voieSerieAffecte)
        if (TApdComPort* port = emprunt_.port()) port->setOpen(false);
    voieSerieAffecte = false;
    emprunt_.rend();
}

void TConfigDlg::done(int r) {
    // Every way out of the dialog passes here, so the port is released before the dialog hides.
    // The destructor calls FormClose again for a dialog destroyed while still open.
    FormClose();
    QDialog::done(r);
}
