/*
 * Connects the main window's toolbar buttons, keyboard entry box, duration and interval fields,
 * and File menu to the acquisition engine acq_, and holds their handlers. Most handlers forward to
 * one TAcquisition call. The wrapped buttons and the File menu first commit a duration still being
 * typed, through ValideSaisies. Dialogs that can change the set-up suspend the readings, then
 * either restart the set-up with InitAttente or resume with RepriseAcq. The page and device-choice
 * dialogs are built on first use and kept. ChargeEtAcquiert loads a set-up named on the command
 * line, polls until the channels are read, then records.
 */
#include "display/cinetiquemain.h"

#include "base/dialogues.h"
#include "base/utilitaires.h"
#include "dialogs/choixappdlg.h"
#include "dialogs/pagedlg.h"
#include "exchange/tableur.h"
#include "settings/duree.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {
const QString filtreConfig = QStringLiteral("Configuration Telmira (*.tm2)|*.tm2");

// Lets through the characters a number may be written with (sign, digits, comma or point,
// exponent, percent, apostrophe), plus the control codes 8 and 12.
bool caractereClavier(QChar c) {
    static const QString acceptes = QStringLiteral("%'+,-.0123456789Ee");
    return c == QChar(8) || c == QChar(12) || acceptes.contains(c);
}
} // namespace

void TCinetiqueMain::ConnecteCommandes() {
    // A duration typed and not validated counts before the command a button gives.
    const auto commande = [this](QToolButton* bouton, void (TCinetiqueMain::*action)()) {
        // The duration is committed before the action runs. A duration typed as 0:05:00 and then
        // Acquire clicked records with five minutes, not the old value.
        connect(bouton, &QToolButton::clicked, this, [this, action] {
            ValideSaisies();
            (this->*action)();
        });
    };
    commande(EnregistreBtn, &TCinetiqueMain::EnregistreBtnClick);
    commande(RepereBtn, &TCinetiqueMain::ToolButton3Click);
    commande(UndoBtn, &TCinetiqueMain::UndoBtnClick);
    commande(StopBtn, &TCinetiqueMain::StopBtnClick);
    commande(ResetBtn, &TCinetiqueMain::ResetBtnClick);
    commande(ValideClavierBtn, &TCinetiqueMain::ValideClavierBtnClick);
    commande(AjouterBtn, &TCinetiqueMain::AddAppItemClick);
    // The step buttons are wrapped too, so they step from the typed duration rather than the
    // previous one.
    commande(DureeSBUp, &TCinetiqueMain::DureeSBUpClick);
    commande(DureeSBDown, &TCinetiqueMain::DureeSBDownClick);
    connect(DureeEdit, &QLineEdit::editingFinished, this, &TCinetiqueMain::DureeEditExit);
    // Widths the user chose stay, whatever the set-ups that follow.
    connect(Separateur, &QSplitter::splitterMoved, this, [this] { separateurRestaure_ = true; });
    // The interval counts once typed, not at every keystroke.
    DeltatSE->setKeyboardTracking(false);
    // With keyboard tracking off, valueChanged fires on Enter, focus loss or the arrows, not on
    // each digit.
    connect(DeltatSE, &QSpinBox::valueChanged, this, &TCinetiqueMain::DeltatSEChange);
    connect(ClavierEdit, &QLineEdit::returnPressed, this, &TCinetiqueMain::ValideClavierBtnClick);
    // Typed or pasted, only the characters of a number reach the box.
    ClavierEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[%'+,\\-.0-9Ee]*")), ClavierEdit));
    // The space bar acts as "Acquérir" unless an edit box or the grid has the focus.
    auto* espace = new QShortcut(QKeySequence(Qt::Key_Space), this);
    connect(espace, &QShortcut::activated, this, [this] {
        QWidget* f = QApplication::focusWidget();
        if (qobject_cast<QLineEdit*>(f) || qobject_cast<QAbstractSpinBox*>(f) ||
            qobject_cast<QAbstractItemView*>(f))
            return;
        // The shortcut follows the Acquire button's enabled state, so it does nothing when
        // recording is not possible.
        if (EnregistreBtn->isEnabled()) EnregistreBtnClick();
    });
}

void TCinetiqueMain::ValideSaisies() {
    // Only a box edited since its last commit is read again, so an unchanged value is neither
    // parsed nor refused a second time.
    if (DureeEdit->isModified()) DureeEditExit();
}

void TCinetiqueMain::EnregistreBtnClick() {
    acq_->Acquerir();
    DefileGrille(2);
}

void TCinetiqueMain::ToolButton3Click() {
    acq_->Repere();
}

void TCinetiqueMain::UndoBtnClick() {
    acq_->Defaire();
}

void TCinetiqueMain::StopBtnClick() {
    acq_->Stop();
}

void TCinetiqueMain::ResetBtnClick() {
    acq_->RaZ();
}

// Returns whether the key may go into the box. Code 13 validates the entry instead and is itself
// refused.
bool TCinetiqueMain::ClavierEditKeyPress(QChar Key) {
    if (Key == QChar(13)) {
        ValideClavierBtnClick();
        return false;
    }
    return caractereClavier(Key);
}

void TCinetiqueMain::ValideClavierBtnClick() {
    // A refused entry stays in the box for the user to mend.
    if (!acq_->ValideClavier(ClavierEdit->text())) ClavierEdit->setFocus();
}

void TCinetiqueMain::DureeSBUpClick() {
    acq_->AugmenteDuree();
}

void TCinetiqueMain::DureeSBDownClick() {
    acq_->DiminueDuree();
}

void TCinetiqueMain::DeltatSEChange() {
    acq_->ChangeDeltat(DeltatSE->value());
}

void TCinetiqueMain::DureeEditExit() {
    // Clearing the flag first keeps ValideSaisies from running this again on the same text, even
    // when that text is refused.
    DureeEdit->setModified(false);
    qint32 lue = 0;
    if (!LitDuree(DureeEdit->text(), lue)) {
        // With the flag already cleared, AfficheBaseDeTemps always rewrites the box, so the
        // refused text is kept here for the message.
        const QString texte = DureeEdit->text();
        AfficheBaseDeTemps(); // the duration is unchanged
        dialogues().erreur(QStringLiteral("« ") + texte +
                           QStringLiteral(" » n'est pas une durée correcte (h:mm:ss)"));
        return;
    }
    acq_->ChangeDuree(lue);
    AfficheBaseDeTemps();
}

void TCinetiqueMain::AfficheBaseDeTemps() {
    const TAcquisition& a = *acq_;
    // A refresh never overwrites a duration the user is still typing.
    if (!DureeEdit->hasFocus() || !DureeEdit->isModified()) {
        DureeEdit->setText(FormatDuree(a.DureeMesure));
        DureeEdit->setModified(false);
    }
    NombreLabel->setText(QStringLiteral("N=") +
                         QString::number(a.DureeMesure / std::max<int>(a.DeltatMesure, 1)));
    // The blocker keeps setMinimum and setValue from calling DeltatSEChange back into the engine.
    const QSignalBlocker bloque(DeltatSE);
    // The minimum is set before the value, so an interval below the old minimum is not clamped to
    // it.
    DeltatSE->setMinimum(a.DeltatMin);
    DeltatSE->setValue(a.DeltatMesure);
}

// Whatever has been recorded can be saved, in every mode and state, so that a short
// acquisition is never lost; a page is added only to a file written with the same channels.
void TCinetiqueMain::ActiveMenuFichier() {
    EnregistreNouveauFichierItem->setEnabled(graphe.NbrePoints > 0);
    EnregistreNouvellePageItem->setEnabled(acq_->pagePossible());
    ExporteGrapheItem->setEnabled(graphe.NbreVoies > 0);
    ImprimeItem->setEnabled(graphe.NbreVoies > 0);
}

void TCinetiqueMain::ConnecteFichiers() {
    connect(EnregistreNouveauFichierItem, &QAction::triggered, this,
            &TCinetiqueMain::SaveItemClick);
    connect(EnregistreNouvellePageItem, &QAction::triggered, this,
            &TCinetiqueMain::FilePageItemClick);
    connect(CopyBtn, &QToolButton::clicked, this, &TCinetiqueMain::CopyBtnClick);
    connect(MenuFichier, &QMenu::aboutToShow, this, [this] {
        // Opening the menu commits a pending duration, so the enabled items reflect it.
        ValideSaisies();
        ActiveMenuFichier();
    });
    connect(PageItem, &QAction::triggered, this, &TCinetiqueMain::PageItemClick);
    connect(ExporteGrapheItem, &QAction::triggered, this, &TCinetiqueMain::ExporteGrapheItemClick);
    connect(ImprimeItem, &QAction::triggered, this, &TCinetiqueMain::ImprimeItemClick);
    connect(ProgrammeAnalyseItem, &QAction::triggered, this,
            &TCinetiqueMain::ProgrammeAnalyseItemClick);
    connect(ChargeConfigItem, &QAction::triggered, this, &TCinetiqueMain::ChargeconfigItemClick);
    connect(EnregistreConfigItem, &QAction::triggered, this, &TCinetiqueMain::SauveconfigItemClick);
}

TPageDlg* TCinetiqueMain::PageDlg() {
    // Built once on acq_->InfosPage, parented to the window, and reused afterwards.
    if (!PageDlg_) PageDlg_ = new TPageDlg(acq_->InfosPage, this);
    return PageDlg_;
}

void TCinetiqueMain::PageItemClick() {
    TPageDlg* dlg = PageDlg();
    dlg->PrepareAffichage(false);
    // Accepting with changed constants forbids adding a page to the current file.
    if (dlg->exec() == QDialog::Accepted && dlg->ModifConst) acq_->PagePermise = false;
}

void TCinetiqueMain::SaveItemClick() {
    const QString chemin =
        dialogues().choisitFichier(true, QStringLiteral("Sauvegarde données"), FiltreDonnees(),
                                   QStringLiteral("KW3"), acq_->NomFichierData);
    // A cancelled chooser gives an empty path and nothing is written.
    if (!chemin.isEmpty()) acq_->EnregistreFichier(chemin);
}

void TCinetiqueMain::FilePageItemClick() {
    acq_->AjoutePage();
}

void TCinetiqueMain::CopyBtnClick() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (QClipboard* presse = QGuiApplication::clipboard()) presse->setText(acq_->TexteDonnees());
    QGuiApplication::restoreOverrideCursor();
    // The constants may have been renamed for the transfer.
    if (PageDlg_) PageDlg_->Recharge();
    // Copying counts as saving, so AddAppItemClick and the other data-loss checks no longer ask.
    acq_->dataSaved = true;
}

void TCinetiqueMain::ChargeconfigItemClick() {
    // Nothing is suspended if the user refuses to lose the current data.
    if (!acq_->PerteDonneesAcceptee()) return;
    // The readings pause while the box is open; a cancelled box gives them back.
    acq_->SuspendAcq();
    const QString nom = dialogues().choisitFichier(false, QStringLiteral("Lecture configuration"),
                                                   filtreConfig, QStringLiteral("tm2"), QString());
    // A cancelled chooser, or a name whose set-up file does not exist, resumes the readings. Only
    // an existing file is read.
    if (nom.isEmpty() || !QFileInfo(TAcquisition::NomFichierConfig(nom)).isFile())
        acq_->RepriseAcq();
    else
        acq_->LitConfig(nom);
}

void TCinetiqueMain::SauveconfigItemClick() {
    const QString nom = dialogues().choisitFichier(true, QStringLiteral("Sauvegarde données"),
                                                   filtreConfig, QStringLiteral("TM2"), QString());
    if (!nom.isEmpty()) acq_->SauveConfig(nom);
}

void TCinetiqueMain::ChargeArgument(const QString& argument) {
    // A data file is opened as data. Otherwise only a name ending in .tm2, in any case such as
    // essai.TM2, is asked for as a set-up, and anything else is ignored.
    if (OuvreArgumentDonnees(argument)) return;
    if (!argument.endsWith(QLatin1String(".tm2"), Qt::CaseInsensitive)) return;
    acq_->DemandeConfig(argument);
}

void TCinetiqueMain::ChargeEtAcquiert(const QString& argument) {
    ChargeArgument(argument);
    auto* attente = new QTimer(this);
    // The deadline is 10000 ms, counted from here rather than from the first tick.
    QDeadlineTimer borne(10000);
    connect(attente, &QTimer::timeout, this, [this, attente, borne, argument] {
        // Polled every 50 ms: it keeps waiting until the channels are read or ten seconds have
        // passed, whichever comes first.
        if (!acq_->VoiesLues() && !borne.hasExpired()) return;
        // The timer goes after the first tick that stops waiting. If recording is then not
        // allowed, nothing is recorded and nothing is retried.
        attente->deleteLater();
        if (!acq_->commandes().Acquerir) return;
        // Nobody is there to choose the continuous file: it goes beside the set-up, named
        // after it.
        const bool choix = acq_->ChoixFichierContinu;
        if (acq_->modeContinu()) {
            // chopped(3) drops the last three characters and keeps the dot, so a set-up named
            // essai.tm2 gives essai.csv.
            acq_->FichierContinu =
                TAcquisition::NomFichierConfig(argument).chopped(3) + QStringLiteral("csv");
            acq_->ChoixFichierContinu = false;
        }
        EnregistreBtnClick();
        // The user's own choice flag comes back once recording has started.
        acq_->ChoixFichierContinu = choix;
    });
    attente->start(50);
}

TChoixAppDlg* TCinetiqueMain::ChoixAppDlg() {
    // The dialog takes the channels, port and recent list as they are on the first call, and is
    // kept afterwards.
    if (!ChoixAppDlg_)
        ChoixAppDlg_ =
            new TChoixAppDlg(TVoiesAcquisition{acq_->AppareilAcq, graphe.NbreVoies, OldAppareilAcq,
                                               acq_->voiesSerie->NumeroCom, listeAppRecente},
                             this);
    return ChoixAppDlg_;
}

void TCinetiqueMain::AddAppItemClick() {
    // Unsaved samples need confirmation before the readings are suspended.
    if (graphe.NbrePoints > 0 && !acq_->dataSaved &&
        !Confirme(QStringLiteral("Perte des données courantes ?")))
        return;
    acq_->SuspendAcq();
    TChoixAppDlg* dlg = ChoixAppDlg();
    const bool accepte = dlg->exec() == QDialog::Accepted;
    // Only an accepted dialog that changed something restarts the set-up. Cancel, or OK without a
    // change, resumes the readings.
    if (accepte && dlg->modification)
        acq_->InitAttente();
    else
        acq_->RepriseAcq();
}
